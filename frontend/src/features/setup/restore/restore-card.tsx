// Restoring a wallet from its recovery phrase under a grant the wallet service signs: the phrase
// is staged natively (nothing stored), the service authorizes it (asking for a second factor when
// the wallet has one), the grant commits it natively, and the completion is reported to the
// service, which opens a fresh session. A step the native side refuses before anything is staged
// (the phrase's checksum, a wallet already on this device, a keyring or vault fault) keeps the
// form as typed: the words stay in their field through the call, and the passwords, emptied as
// the command is issued, go back into their fields; the reason is said under the phrase or above
// the form. Every failure after staging cancels the staged restore and starts again from an empty
// form; so does leaving the screen.

import { KeyRound, ShieldCheck } from "lucide-react";
import { useEffect, useRef, useState, type FormEvent } from "react";
import { apiRequest } from "../../../api/api-runtime";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import type { PublicWalletInfo, RestorePreparation } from "../../../native-bridge/native-records";
import { completeRestoredDesktopSession } from "../../../session/desktop-session";
import { Button } from "../../../ui/button";
import { Input, Textarea } from "../../../ui/input";
import { Label } from "../../../ui/label";
import { setupFailureText } from "../vault-failure";
import { restoreRefusalText } from "./restore-refusal";
import { FormCard, LabeledInput, NewPasswordFields, PolicySubmitButton, WalletNameField, useNewPassword } from "../card-parts";
import { useMounted } from "../use-mounted";
import { useSetupTexts } from "../use-setup-texts";
import {
  COMPLETION_FAILED,
  FACTOR_LOCKED,
  FACTOR_REJECTED,
  factorCodeValid,
  PHRASE_MAX_LENGTH,
  phraseHasRestoreLength,
  phraseProblem,
  phraseWords,
  readAuthorization,
} from "./restore-rules";
import { phraseCheckText } from "./phrase-texts";

export const RESTORE_AUTHORIZE_PATH = "/auth/wallet-restore/authorize";

export const RESTORE_TEXT = {
  continue: "Continue securely",
  checking: "Checking restoration...",
  factorHeading: "Authenticator verification required",
  factorBody: "Your wallet has not been saved. Verify your identity to complete restoration.",
  authenticatorLabel: "Authenticator code",
  authenticatorPlaceholder: "Enter 6-digit code",
  backupLabel: "Backup code",
  backupPlaceholder: "Enter backup code",
  verify: "Verify and restore",
  verifying: "Verifying...",
  useBackup: "Use a backup code",
  useAuthenticator: "Use Authenticator instead",
  cancel: "Cancel restoration",
} as const;

type Factor = { totpCode: string } | { backupCode: string };

/** The native side's text for a phrase it cannot read (any word, count or checksum fault). */
const NATIVE_PHRASE_REFUSAL = "invalid recovery phrase";

/**
 * The native side refused to stage the restore (the phrase itself, a wallet already on this
 * device, a keyring or vault fault): nothing was staged, and the form gets back what was typed.
 */
class PrepareRefused extends Error {
  constructor(
    readonly reason: unknown,
    readonly typed: { password: string; confirmation: string; passphrase: string },
  ) {
    super(isPhraseRefusal(reason) ? NATIVE_PHRASE_REFUSAL : "restore refused");
  }
}

function isPhraseRefusal(reason: unknown): boolean {
  const text = reason instanceof Error ? reason.message : typeof reason === "string" ? reason : "";
  return text.trim().toLowerCase() === NATIVE_PHRASE_REFUSAL;
}

export interface RestoreCardProps {
  /** The restored wallet is open and its service session installed. */
  onRestored: () => void;
  /** The wallet is stored (a wallet now exists, whatever follows). */
  onCommitted: () => void;
  /** True while a granted restore is being committed and reported. */
  onFinalizingChange: (finalizing: boolean) => void;
  resetSession: () => void;
}

export function RestoreCard({ onRestored, onCommitted, onFinalizingChange, resetSession }: RestoreCardProps) {
  const text = useSetupTexts();
  const [walletName, setWalletName] = useState(() => text.setup("restoredWallet"));
  const [phrase, setPhrase] = useState("");
  /** The phrase field was left once: from then on it says what is wrong with the phrase. */
  const [phraseLeft, setPhraseLeft] = useState(false);
  /** The native side refused this phrase as typed (its checksum): said until the phrase changes. */
  const [refusedPhrase, setRefusedPhrase] = useState<string | null>(null);
  /** Characters a paste brought beyond the field's limit were cut: said until the next change. */
  const [phraseCut, setPhraseCut] = useState(false);
  const pasteCut = useRef(false);
  const [wordList, setWordList] = useState<ReadonlySet<string> | undefined>(undefined);
  const [passphrase, setPassphrase] = useState("");
  const newPassword = useNewPassword();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [awaiting, setAwaiting] = useState<RestorePreparation | null>(null);
  const [factorCode, setFactorCode] = useState("");
  const [backupMode, setBackupMode] = useState(false);
  const preparation = useRef<RestorePreparation | null>(null);
  const inFlight = useRef(false);
  const mounted = useMounted();

  // the word list comes with the card, not with the page
  useEffect(() => {
    let current = true;
    void import("./english-words").then(
      ({ ENGLISH_WORDS }) => current && setWordList(new Set(ENGLISH_WORDS)),
      () => {},
    );
    return () => {
      current = false;
    };
  }, []);

  useEffect(
    () => () => {
      const staged = preparation.current;
      preparation.current = null;
      if (staged !== null) nativeWallet.cancelRestore(staged.attemptId).catch(() => {});
    },
    [],
  );

  /** Drops the staged restore natively and empties the card. */
  async function cancellation() {
    const staged = preparation.current;
    preparation.current = null;
    if (staged !== null) await nativeWallet.cancelRestore(staged.attemptId).catch(() => {});
    if (!mounted.current) return;
    setAwaiting(null);
    setPhrase("");
    setPhraseLeft(false);
    setPassphrase("");
    newPassword.clear();
    setFactorCode("");
    setError("");
  }

  async function guarded(run: () => Promise<void>) {
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    setError("");
    try {
      await run();
    } catch (reason) {
      if (reason instanceof PrepareRefused) {
        // nothing was staged: the words stay as typed (a refused phrase is said under it), the
        // passwords go back into their fields, and any other refusal is said above the form
        if (mounted.current) {
          newPassword.giveBack(reason.typed);
          setPassphrase(reason.typed.passphrase);
          if (isPhraseRefusal(reason.reason)) setPhraseLeft(true);
          else setError(restoreRefusalText(text.setup, reason.reason));
        }
        return;
      }
      const message = setupFailureText(text.setup, reason);
      await cancellation();
      if (mounted.current) setError(message);
    } finally {
      inFlight.current = false;
      if (mounted.current) setBusy(false);
    }
  }

  async function authorize(staged: RestorePreparation, factor?: Factor) {
    const reply = await apiRequest(RESTORE_AUTHORIZE_PATH, {
      method: "POST",
      body: JSON.stringify({ request: staged.request, proof: staged.proof, ...factor }),
    });
    if (!mounted.current || preparation.current !== staged) return;
    const answer = readAuthorization(reply);
    if (answer.kind === "factor-required") {
      setAwaiting(staged);
      return;
    }
    if (answer.kind === "factor-rejected" || answer.kind === "factor-locked") {
      setFactorCode("");
      setError(answer.kind === "factor-rejected" ? FACTOR_REJECTED : FACTOR_LOCKED);
      return;
    }
    onFinalizingChange(true);
    try {
      const committed = await nativeWallet.commitRestore(staged.attemptId, answer.payloadBase64, answer.signatureBase64);
      preparation.current = null;
      onCommitted();
      await finishCommitted(committed, staged.request, answer.payloadBase64, answer.signatureBase64);
      if (mounted.current) {
        setAwaiting(null);
        onRestored();
      }
    } finally {
      onFinalizingChange(false);
    }
  }

  /** Reports the completion; if that fails the stored wallet is locked and the page holds no session. */
  async function finishCommitted(committed: PublicWalletInfo, request: string, payload: string, signature: string) {
    try {
      await completeRestoredDesktopSession(committed, request, payload, signature);
    } catch {
      resetSession();
      try {
        const open = await nativeWallet.publicInfo();
        if (open.wallet_id === committed.wallet_id) await nativeWallet.lock();
      } catch {
        // nothing open, or already locked
      }
      throw new Error(COMPLETION_FAILED);
    }
  }

  const problem = phraseLeft ? phraseProblem(phrase, wordList) : null;
  const phraseMessage =
    problem !== null
      ? problem.kind === "wordCount"
        ? phraseCheckText(text.locale, "wordCount", { count: problem.count })
        : phraseCheckText(text.locale, "unknownWord", { number: problem.position })
      : refusedPhrase !== null && refusedPhrase === phrase
        ? phraseCheckText(text.locale, "checksum")
        : undefined;
  // a cut paste is said whatever else is wrong, with the words the field now holds
  const phraseNote = phraseCut ? phraseCheckText(text.locale, "cut", { count: phraseWords(phrase).length }) : undefined;

  const canContinue =
    !busy &&
    newPassword.acceptable &&
    walletName.trim() !== "" &&
    phraseHasRestoreLength(phrase);

  function continueSecurely(event: FormEvent) {
    event.preventDefault();
    if (!newPassword.acceptable) return;
    void guarded(async () => {
      const { password: typedPassword, confirmation: typedConfirmation } = newPassword.take();
      const typedPhrase = phrase;
      const typedPassphrase = passphrase;
      setPassphrase("");
      let staged: RestorePreparation;
      try {
        staged = await nativeWallet.prepareRestore(typedPhrase.trim(), typedPassword, walletName, typedPassphrase, typedConfirmation);
      } catch (reason) {
        if (isPhraseRefusal(reason) && mounted.current) setRefusedPhrase(typedPhrase);
        throw new PrepareRefused(reason, { password: typedPassword, confirmation: typedConfirmation, passphrase: typedPassphrase });
      }
      if (!mounted.current) {
        nativeWallet.cancelRestore(staged.attemptId).catch(() => {});
        return;
      }
      preparation.current = staged;
      setPhrase("");
      setPhraseLeft(false);
      setPassphrase("");
      newPassword.clear();
      await authorize(staged);
    });
  }

  function verifyFactor(event: FormEvent) {
    event.preventDefault();
    const staged = awaiting;
    if (staged === null || !factorCodeValid(factorCode, backupMode)) return;
    const code = factorCode.trim();
    setFactorCode("");
    void guarded(() => authorize(staged, backupMode ? { backupCode: code } : { totpCode: code }));
  }

  if (awaiting !== null) {
    return (
      <FormCard
        icon={ShieldCheck}
        title={RESTORE_TEXT.factorHeading}
        error={error}
        description={RESTORE_TEXT.factorBody}
        onSubmit={verifyFactor}
      >
        <div className="space-y-1">
          <Label htmlFor="restore-factor">{backupMode ? RESTORE_TEXT.backupLabel : RESTORE_TEXT.authenticatorLabel}</Label>
          <Input
            id="restore-factor"
            type="password"
            className="h-10 text-base"
            dir="ltr"
            autoFocus
            autoComplete="one-time-code"
            placeholder={backupMode ? RESTORE_TEXT.backupPlaceholder : RESTORE_TEXT.authenticatorPlaceholder}
            value={factorCode}
            onChange={(event) => setFactorCode(event.target.value)}
          />
        </div>
        <Button type="submit" className="w-full" disabled={busy || !factorCodeValid(factorCode, backupMode)}>
          {busy ? RESTORE_TEXT.verifying : RESTORE_TEXT.verify}
        </Button>
        <div className="flex flex-wrap justify-between gap-2">
          <Button
            tone="link"
            size="sm"
            disabled={busy}
            onClick={() => {
              setBackupMode((mode) => !mode);
              setFactorCode("");
            }}
          >
            {backupMode ? RESTORE_TEXT.useAuthenticator : RESTORE_TEXT.useBackup}
          </Button>
          <Button tone="outline" size="sm" disabled={busy} onClick={() => void guarded(cancellation)}>
            {RESTORE_TEXT.cancel}
          </Button>
        </div>
      </FormCard>
    );
  }

  return (
    <FormCard
      icon={KeyRound}
      title={text.setup("restoreWallet")}
      error={error}
      description={text.setup("restoreWalletDescription")}
      onSubmit={continueSecurely}
    >
      <WalletNameField
        id="restore-wallet-name"
        label={text.setup("walletName")}
        value={walletName}
        onValue={setWalletName}
      />
      <div className="space-y-1">
        <Label htmlFor="restore-phrase">{text.setup("recoveryPhrase")}</Label>
        <Textarea
          id="restore-phrase"
          className="font-mono text-base"
          dir="ltr"
          rows={4}
          placeholder={text.setup("recoveryPhrasePlaceholder")}
          spellCheck={false}
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          disabled={busy}
          maxLength={PHRASE_MAX_LENGTH}
          value={phrase}
          onChange={(event) => {
            setPhrase(event.target.value.slice(0, PHRASE_MAX_LENGTH));
            setPhraseCut(pasteCut.current);
            if (pasteCut.current) setPhraseLeft(true);
            pasteCut.current = false;
          }}
          onPaste={(event) => {
            // the field takes at most its limit: a longer paste is cut, and the cut is said
            const pasted = event.clipboardData.getData("text").length;
            const field = event.currentTarget;
            const kept = field.value.length - (field.selectionEnd - field.selectionStart);
            pasteCut.current = kept + pasted > PHRASE_MAX_LENGTH;
          }}
          onBlur={() => setPhraseLeft(true)}
          aria-invalid={phraseMessage !== undefined}
          aria-describedby={
            [phraseMessage === undefined ? "" : "restore-phrase-problem", phraseNote === undefined ? "" : "restore-phrase-cut"]
              .filter((id) => id !== "")
              .join(" ") || undefined
          }
        />
        {phraseNote !== undefined ? (
          <p id="restore-phrase-cut" role="status" className="text-sm text-muted-foreground" data-testid="phrase-cut">
            {phraseNote}
          </p>
        ) : null}
        {phraseMessage !== undefined ? (
          <p id="restore-phrase-problem" role="alert" className="text-sm text-destructive" data-testid="phrase-problem">
            {phraseMessage}
          </p>
        ) : null}
      </div>
      <LabeledInput
        id="restore-passphrase"
        type="password"
        label={text.setup("optionalBip39Passphrase")}
        autoComplete="off"
        placeholder={text.setup("passwordMinimum")}
        value={passphrase}
        onValue={setPassphrase}
      />
      <p className="text-xs text-amber-600 dark:text-amber-400">{text.setup("passphraseWarning")}</p>
      <NewPasswordFields
        id="restore-pwd"
        label={text.setup("newVaultPassword")}
        placeholder={text.setup("passwordMinimum")}
        value={newPassword}
      />
      <PolicySubmitButton disabled={!canContinue}>{busy ? RESTORE_TEXT.checking : RESTORE_TEXT.continue}</PolicySubmitButton>
    </FormCard>
  );
}
