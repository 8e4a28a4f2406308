// Creating a new wallet: the form, the 24 recovery words shown once, and the check of three of
// them, after which the wallet is stored and opened. The words live only in this card's state;
// when the card leaves the screen with a staged wallet, the staging is cancelled.

import { ArrowRight, KeyRound, Plus } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { Button } from "../../ui/button";
import { Input } from "../../ui/input";
import { Label } from "../../ui/label";
import { Spinner } from "../../ui/spinner";
import { meetsPasswordPolicy } from "./password/password-policy";
import { ErrorBox, NewPasswordFields } from "./card-parts";
import { failureText } from "./failure-text";
import { recoveryWordsMatch, normalizeRecoveryWord, stagedPhrase } from "./recovery-check";
import { SetupCard } from "./setup-card";
import { useSetupTexts } from "./use-setup-texts";

export const CREATION_NOTICE_MS = 30_000;
export const WALLET_NAME_MAX_UNITS = 64;
export const CREATION_NOTICE =
  "Local wallet creation is still running. Keep this window open. Do not create another wallet; the original operation has not been cancelled.";

interface Staged {
  walletId: string;
  words: string[];
  positions: number[];
}


export function CreationCard({ onCreated, resetSession }: { onCreated: () => void; resetSession: () => void }) {
  const text = useSetupTexts();
  const [walletName, setWalletName] = useState("");
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [staged, setStaged] = useState<Staged | null>(null);
  const [entered, setEntered] = useState(["", "", ""]);
  const [verifyStep, setVerifyStep] = useState(false);
  const inFlight = useRef(false);
  const mounted = useRef(true);
  const pendingCancel = useRef<string | null>(null);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      const walletId = pendingCancel.current;
      pendingCancel.current = null;
      if (walletId !== null) nativeWallet.cancelCreation(walletId).catch(() => {});
    };
  }, []);

  const canCreate =
    !busy && meetsPasswordPolicy(password) && confirmation === password && walletName.trim() !== "";

  async function create(event: FormEvent) {
    event.preventDefault();
    if (!meetsPasswordPolicy(password) || confirmation !== password || walletName.trim() === "" || inFlight.current) {
      return;
    }
    inFlight.current = true;
    setBusy(true);
    setError("");
    const timer = setTimeout(() => {
      if (mounted.current) setError(CREATION_NOTICE);
    }, CREATION_NOTICE_MS);
    // The password leaves the fields before the command is issued.
    const typedPassword = password;
    const typedConfirmation = confirmation;
    setPassword("");
    setConfirmation("");
    try {
      const result = await nativeWallet.create(typedPassword, walletName, typedConfirmation);
      resetSession();
      const walletId = result?.wallet?.wallet_id;
      if (!mounted.current) {
        if (typeof walletId === "string") nativeWallet.cancelCreation(walletId).catch(() => {});
        return;
      }
      const phrase = stagedPhrase(result?.recovery_words, result?.verification_indices);
      if (typeof walletId !== "string" || phrase === null) {
        if (typeof walletId === "string") nativeWallet.cancelCreation(walletId).catch(() => {});
        throw new Error(text.general("error"));
      }
      pendingCancel.current = walletId;
      setStaged({ walletId, ...phrase });
      setPassword("");
      setConfirmation("");
      setError("");
    } catch (reason) {
      if (mounted.current) setError(failureText(reason));
    } finally {
      clearTimeout(timer);
      inFlight.current = false;
      if (mounted.current) setBusy(false);
    }
  }

  async function verify(event: FormEvent) {
    event.preventDefault();
    if (staged === null || staged.walletId === "") return;
    if (!recoveryWordsMatch(staged.words, staged.positions, entered)) {
      setError(text.setup("incorrectRecoveryWords"));
      return;
    }
    setBusy(true);
    setError("");
    try {
      await nativeWallet.verifyRecoveryWords(
        staged.walletId,
        staged.positions.map((position) => position + 1),
        entered.map(normalizeRecoveryWord),
      );
      pendingCancel.current = null;
      resetSession();
      if (!mounted.current) return;
      setStaged(null);
      setEntered(["", "", ""]);
      onCreated();
    } catch (reason) {
      if (mounted.current) setError(failureText(reason));
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  if (staged !== null && !verifyStep) {
    return (
      <SetupCard icon={KeyRound} title={text.setup("recoveryPhrase")}>
        <ErrorBox text={error} />
        <div className="space-y-3 rounded-lg border border-amber-500/50 bg-amber-500/10 p-4">
          <p className="text-sm">{text.setup("recoveryPhraseWarning")}</p>
          <ol className="qor-recovery-words grid grid-cols-2 md:grid-cols-3" dir="ltr">
            {staged.words.map((word, index) => (
              <li key={index} className="rounded-md border border-slate-700 bg-slate-900">
                <span className="select-none">{`${index + 1}.`}</span>
                <span data-testid="recovery-word">{word}</span>
              </li>
            ))}
          </ol>
        </div>
        <Button tone="outline" className="w-full"
          disabled={busy}
          onClick={() => {
            setEntered(["", "", ""]);
            setError("");
            setVerifyStep(true);
          }}
        >
          {text.setup("verifyBackup")}
          <ArrowRight aria-hidden="true" className="size-4" />
        </Button>
      </SetupCard>
    );
  }

  if (staged !== null) {
    return (
      <SetupCard icon={KeyRound} title={text.setup("verifyBackup")}>
        <ErrorBox text={error} />
        <form className="space-y-4" onSubmit={verify} noValidate>
          {staged.positions.map((position, row) => {
            const id = `verify-word-${row}`;
            return (
              <div key={row} className="space-y-1">
                <Label htmlFor={id} >
                  {text.setup("wordNumber", { number: position + 1 })}
                </Label>
                <Input
                  id={id}
                  className="h-10 text-base"
                  dir="ltr"
                  autoComplete="off"
                  autoCorrect="off"
                  autoCapitalize="off"
                  spellCheck={false}
                  disabled={busy}
                  value={entered[row]}
                  onChange={(event) => {
                    const value = event.target.value;
                    setEntered((words) => words.map((word, i) => (i === row ? value : word)));
                  }}
                />
              </div>
            );
          })}
          <button
            type="submit"
            className="qor-generate-wallet"
            disabled={busy || entered.some((word) => word.trim() === "")}
          >
            {text.setup("verifyComplete")}
          </button>
          <Button tone="outline" className="w-full"
            disabled={busy}
            onClick={() => {
              setEntered(["", "", ""]);
              setError("");
              setVerifyStep(false);
            }}
          >
            {text.general("back")}
          </Button>
        </form>
      </SetupCard>
    );
  }

  return (
    <SetupCard icon={Plus} title={text.setup("createNewWallet")}>
      <ErrorBox text={error} />
      <p className="text-sm text-muted-foreground">{text.setup("createWalletDescription")}</p>
      <form className="space-y-4" onSubmit={create} noValidate>
        <div className="space-y-1">
          <Label htmlFor="create-wallet-name" >
            {text.setup("walletName")}
          </Label>
          <Input
            id="create-wallet-name"
            className="h-10 text-base"
            placeholder={text.setup("walletName")}
            maxLength={WALLET_NAME_MAX_UNITS}
            autoComplete="off"
            value={walletName}
            onChange={(event) => setWalletName(event.target.value)}
          />
        </div>
        <NewPasswordFields
          id="create-pwd"
          label={text.setup("vaultPassword")}
          placeholder={text.setup("passwordMinimum")}
          password={password}
          confirmation={confirmation}
          onPassword={setPassword}
          onConfirmation={setConfirmation}
        />
        <button type="submit" className="qor-generate-wallet" data-password-policy="true" disabled={!canCreate}>
          {busy ? (
            <Spinner label={text.general("loading")} className="me-2" />
          ) : null}
          {text.setup("generateWallet")}
        </button>
      </form>
    </SetupCard>
  );
}
