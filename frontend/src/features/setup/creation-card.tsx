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
import { ErrorBox, FormCard, NewPasswordFields, PolicySubmitButton, WalletNameField, useNewPassword } from "./card-parts";
import { setupFailureText } from "./vault-failure";
import { recoveryWordsMatch, normalizeRecoveryWord, stagedPhrase } from "./recovery-check";
import { SetupCard } from "./setup-card";
import { useSetupTexts } from "./use-setup-texts";

export const CREATION_NOTICE_MS = 30_000;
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
  const newPassword = useNewPassword();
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

  const canCreate = !busy && newPassword.acceptable && walletName.trim() !== "";

  async function create(event: FormEvent) {
    event.preventDefault();
    if (!newPassword.acceptable || walletName.trim() === "" || inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    setError("");
    const timer = setTimeout(() => {
      if (mounted.current) setError(CREATION_NOTICE);
    }, CREATION_NOTICE_MS);
    // The password leaves the fields before the command is issued.
    const { password: typedPassword, confirmation: typedConfirmation } = newPassword.take();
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
      newPassword.clear();
      setError("");
    } catch (reason) {
      if (mounted.current) setError(setupFailureText(text.setup, reason));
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
      if (mounted.current) setError(setupFailureText(text.setup, reason));
    } finally {
      if (mounted.current) setBusy(false);
    }
  }

  /** Moves between the words and their check, with an empty check either way. */
  function showVerification(shown: boolean) {
    setEntered(["", "", ""]);
    setError("");
    setVerifyStep(shown);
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
        <Button tone="outline" className="w-full" disabled={busy} onClick={() => showVerification(true)}>
          {text.setup("verifyBackup")}
          <ArrowRight aria-hidden="true" className="size-4" />
        </Button>
      </SetupCard>
    );
  }

  if (staged !== null) {
    return (
      <FormCard icon={KeyRound} title={text.setup("verifyBackup")} error={error} onSubmit={verify}>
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
        <Button tone="outline" className="w-full" disabled={busy} onClick={() => showVerification(false)}>
          {text.general("back")}
        </Button>
      </FormCard>
    );
  }

  return (
    <FormCard
      icon={Plus}
      title={text.setup("createNewWallet")}
      error={error}
      description={text.setup("createWalletDescription")}
      onSubmit={create}
    >
      <WalletNameField
        id="create-wallet-name"
        label={text.setup("walletName")}
        placeholder={text.setup("walletName")}
        value={walletName}
        onValue={setWalletName}
      />
      <NewPasswordFields
        id="create-pwd"
        label={text.setup("vaultPassword")}
        placeholder={text.setup("passwordMinimum")}
        value={newPassword}
      />
      <PolicySubmitButton disabled={!canCreate}>
        {busy ? <Spinner label={text.general("loading")} className="me-2" /> : null}
        {text.setup("generateWallet")}
      </PolicySubmitButton>
    </FormCard>
  );
}
