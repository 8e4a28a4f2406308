// The dialog that authorizes the "never" auto-lock policy: a service challenge, the vault password
// for the native device proof, a second factor when the service asks for one, the service's
// authorization, then the signed policy applied natively and confirmed by the native status.

import { useCallback, useEffect, useId, useRef, useState, type FormEvent } from "react";
import { apiRequest, isRecord, ApiRuntimeError } from "../../api/api-runtime";
import { useSettingsText } from "../../i18n";
import { credentialLabels } from "../../i18n/setup-text";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { getDesktopSession, getWalletSessionIdentitySnapshot, type DesktopSession } from "../../session/desktop-session";
import { factorMembers } from "../../session/second-factor";
import { syncSignedAutoLockPolicy } from "../../session/signed-auto-lock-policy";
import { useCredentialStep } from "../../session/use-credential-step";
import { Button } from "../../ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../ui/dialog";
import { CredentialFields } from "../../ui/credential-fields";
import { Spinner } from "../../ui/spinner";
import { autoLockDialogText } from "./settings-texts";

export const CHALLENGE_TIMEOUT_MS = 10_000;
export const AUTHORIZATION_REJECTED = "AUTO_LOCK_AUTHORIZATION_REJECTED";
export const PROOF_REJECTED_WARNING = "[AUTO_LOCK_DEV] native password proof rejected";
export const NEVER_PASSWORD_ID = "auto-lock-never-password";

export type NeverOutcome = "saved" | "uncertain" | "cancelled";
type FailureKind = "incorrect" | "blocked" | null;

interface Challenge {
  challengeId: string;
  proof: string;
  mfaRequired: boolean;
}

function readChallenge(reply: unknown): Challenge | null {
  if (!isRecord(reply)) return null;
  const { mfaRequired, challengeId, proof } = reply;
  if (typeof mfaRequired !== "boolean" || typeof challengeId !== "string" || typeof proof !== "string") return null;
  return { challengeId, proof, mfaRequired };
}

/** The native failure text, whether it came as a bare text or as an error's message. */
export function nativeFailureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return "";
}

export interface NeverDialogProps {
  /** The wallet the page was created for. */
  identity: string;
  onClose: (outcome: NeverOutcome) => void;
}

export function NeverDialog({ identity, onClose }: NeverDialogProps) {
  const { locale, t } = useSettingsText();
  const text = autoLockDialogText(locale);
  const passwordId = NEVER_PASSWORD_ID;
  const codeId = useId();
  const [loading, setLoading] = useState(true);
  const [challenge, setChallenge] = useState<Challenge | null>(null);
  const [failed, setFailed] = useState(false);
  const [failureKind, setFailureKind] = useState<FailureKind>(null);
  const [submitting, setSubmitting] = useState(false);
  const credential = useCredentialStep();
  const { passwordRef, clear: clearInputs, resetFactor } = credential;
  const retryRef = useRef<HTMLButtonElement>(null);
  const sessionRef = useRef<DesktopSession | null>(null);
  const openRef = useRef(true);
  const submittingRef = useRef(false);
  const loadRef = useRef(0);

  const alive = useCallback(() => openRef.current && getWalletSessionIdentitySnapshot() === identity, [identity]);

  const load = useCallback(async () => {
    const attempt = ++loadRef.current;
    clearInputs();
    resetFactor();
    setLoading(true);
    setChallenge(null);
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), CHALLENGE_TIMEOUT_MS);
    let next: Challenge | null = null;
    try {
      const session = await getDesktopSession();
      if (!session.mfaComplete || session.walletId !== identity || !alive()) throw new Error("session changed");
      const reply = await apiRequest("/auth/auto-lock/challenge", {
        method: "POST",
        body: "{}",
        headers: { authorization: `Bearer ${session.accessToken}`, "content-type": "application/json" },
        signal: controller.signal,
      });
      next = readChallenge(reply);
      if (next !== null && alive()) sessionRef.current = session;
      else next = null;
    } catch {
      next = null;
    } finally {
      clearTimeout(timer);
    }
    if (attempt !== loadRef.current || !openRef.current) return;
    setChallenge(next);
    if (next === null) setFailed(true);
    setLoading(false);
  }, [alive, clearInputs, resetFactor, identity]);

  useEffect(() => {
    openRef.current = true;
    void load();
    return () => {
      openRef.current = false;
      sessionRef.current = null;
    };
  }, [load]);

  // Focus follows what the dialog shows: the password with a challenge, else the retry button.
  useEffect(() => {
    if (loading || submitting) return;
    const target = challenge !== null ? passwordRef.current : retryRef.current;
    requestAnimationFrame(() => target?.focus());
  }, [loading, submitting, challenge]);

  const codeReady = challenge === null || credential.codeReady(challenge.mfaRequired);
  const canSubmit = !loading && !submitting && challenge !== null && credential.hasPassword && codeReady;

  async function submit(event?: FormEvent) {
    event?.preventDefault();
    const session = sessionRef.current;
    const current = challenge;
    if (submittingRef.current || current === null || session === null || !credential.hasPassword || !codeReady || !alive()) return;
    submittingRef.current = true;
    setSubmitting(true);
    setFailed(false);
    setFailureKind(null);
    let { password, factor: factorKind, code: factorCode } = credential.take();
    if (!current.mfaRequired) factorCode = "";
    let kind: FailureKind = null;
    let sent = false;
    try {
      let signature: string;
      try {
        signature = await nativeWallet.proveAutoLockNever(current.proof, password);
      } catch (error) {
        const failure = nativeFailureText(error);
        kind = failure === "AUTO_LOCK_PASSWORD_INCORRECT" ? "incorrect" : failure === "AUTO_LOCK_SECURITY_HOLD" ? "blocked" : null;
        console.warn(PROOF_REJECTED_WARNING);
        throw error;
      } finally {
        password = "";
      }
      if (!alive()) return;
      sent = true;
      const body = {
        challengeId: current.challengeId,
        proof: current.proof,
        signature,
        ...(current.mfaRequired ? factorMembers(factorKind, factorCode) : {}),
      };
      factorCode = "";
      const reply = await apiRequest("/auth/auto-lock/authorize-never", {
        method: "POST",
        body: JSON.stringify(body),
        headers: { authorization: `Bearer ${session.accessToken}` },
        cache: "no-store",
      });
      if (!isRecord(reply) || reply.autoLock !== "never") throw new Error("The service did not confirm the policy.");
      await syncSignedAutoLockPolicy(session, () => openRef.current && getWalletSessionIdentitySnapshot() === identity);
      const status = await nativeWallet.status();
      if (status.auto_lock_policy !== "never") throw new Error("The native policy is not never.");
      if (!openRef.current) return;
      openRef.current = false;
      onClose("saved");
    } catch (error) {
      if (!alive()) return;
      const rejected = error instanceof ApiRuntimeError && error.code === AUTHORIZATION_REJECTED;
      if (sent && !rejected) {
        openRef.current = false;
        onClose("uncertain");
        return;
      }
      setFailureKind(kind);
      setFailed(true);
      void load();
    } finally {
      password = "";
      factorCode = "";
      submittingRef.current = false;
      setSubmitting(false);
    }
  }

  function cancel() {
    if (submittingRef.current) return;
    openRef.current = false;
    sessionRef.current = null;
    clearInputs();
    onClose("cancelled");
  }

  const alert =
    failureKind === "incorrect"
      ? { title: text.incorrectPasswordTitle, body: text.incorrectPasswordBody }
      : failureKind === "blocked"
        ? { title: text.blockedTitle, body: text.blockedBody }
        : failed && challenge === null && !loading
          ? { title: null, body: text.noChallenge }
          : failed
            ? { title: null, body: text.authorizationFailed }
            : null;

  return (
    <Dialog open onOpenChange={(open) => !open && cancel()}>
      {/* A stray click outside does not dismiss a credential dialog; Escape and Cancel do. */}
      <DialogContent
        data-testid="auto-lock-never-dialog"
        aria-describedby="auto-lock-never-description"
        onInteractOutside={(event) => event.preventDefault()}
      >
        <DialogHeader>
          <DialogTitle>{text.title}</DialogTitle>
          <DialogDescription id="auto-lock-never-description">{text.description}</DialogDescription>
        </DialogHeader>
        <form className="flex flex-col gap-4" onSubmit={submit} noValidate>
          {alert !== null && (
            <div role="alert" className="rounded-md border border-destructive/50 bg-destructive/10 p-3 text-sm">
              {alert.title !== null && <p className="font-semibold">{alert.title}</p>}
              <p>{alert.body}</p>
            </div>
          )}
          {loading ? (
            <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
              <Spinner label={text.loading} />
              {text.loading}
            </p>
          ) : (
            challenge !== null && (
              <CredentialFields
                step={credential}
                passwordId={passwordId}
                codeId={codeId}
                labels={credentialLabels(locale)}
                askCode={challenge.mfaRequired}
                disabled={submitting}
              />
            )
          )}
          <DialogFooter>
            <Button tone="outline" onClick={cancel} disabled={submitting}>
              {t("cancel")}
            </Button>
            {!loading && challenge === null ? (
              <Button ref={retryRef} onClick={() => void load()}>
                {t("tryAgain")}
              </Button>
            ) : (
              <Button type="submit" disabled={!canSubmit}>
                {submitting && <Spinner label={text.submit} />}
                {text.submit}
              </Button>
            )}
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
