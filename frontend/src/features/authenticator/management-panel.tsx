// The authenticator management panel of the security settings: status, rotation with a new setup
// key to confirm, backup-code regeneration and disabling. Each action asks for a current code in
// the code dialog first, and runs only while the fully authenticated session it started with is
// still the current one.

import { useCallback, useEffect, useRef, useState } from "react";
import { Button } from "../../ui/button";
import { Input } from "../../ui/input";
import {
  codeBody,
  readSecret,
  readTotpStatus,
  readVerifyReply,
  type AuthenticatorServices,
  type ManagementAction,
  type TotpStatus,
} from "./authenticator-services";
import { requestAuthenticatorCode } from "./code-dialog";
import { AUTHENTICATOR_SETUP_PATH } from "./routes";
import { isTotpCode, isBackupCodeList, normalizeCodeInput, normalizeSetupKey } from "./totp-format";
import { useAuthenticatorText } from "./use-authenticator-text";

export const SESSION_UNAVAILABLE = "Session unavailable";
export const SESSION_CHANGED = "Session changed";
export const BACKUP_CODES_NOT_RETURNED = "Backup codes not returned.";
/** The profile-name texts' save label, which confirms the code dialog; the page passes its translation. */
export const AUTHORIZE_AND_SAVE = "Authorize & save";
const CODE_PLACEHOLDER = "000000";


export function AuthenticatorManagementPanel({
  services,
  confirmLabel = AUTHORIZE_AND_SAVE,
}: {
  services: AuthenticatorServices;
  /** The code dialog's confirm button in the active locale (the profile-name table's save text). */
  confirmLabel?: string;
}) {
  const text = useAuthenticatorText();
  const [status, setStatus] = useState<TotpStatus | null>(null);
  const [loading, setLoading] = useState(true);
  const [backupCodes, setBackupCodes] = useState<string[]>([]);
  const [codesSaved, setCodesSaved] = useState(false);
  const [newKey, setNewKey] = useState("");
  const [confirmCode, setConfirmCode] = useState("");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const action = useRef<AbortController | null>(null);
  const mounted = useRef(true);
  const unavailable = text.s("authenticatorEnrollmentUnavailable");

  const readStatus = useCallback(async (): Promise<TotpStatus> => {
    const session = await services.getSession();
    return readTotpStatus(await services.totpStatus(session.accessToken));
  }, [services]);

  useEffect(() => {
    mounted.current = true;
    void (async () => {
      try {
        const first = await readStatus();
        if (mounted.current) setStatus(first);
      } catch {
        if (mounted.current) setError(unavailable);
      } finally {
        if (mounted.current) setLoading(false);
      }
    })();
    return () => {
      mounted.current = false;
      action.current?.abort();
    };
    // Read once on mounting.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const run = useCallback(
    async (path: ManagementAction) => {
      if (action.current !== null || backupCodes.length > 0) return;
      const walletId = services.sessionIdentity();
      if (walletId === null) return;
      const controller = new AbortController();
      action.current = controller;
      const isCurrent = () => !controller.signal.aborted && services.sessionIdentity() === walletId;
      setError("");
      try {
        const session = await services.getSession();
        if (!isCurrent() || session.walletId !== walletId || !session.mfaComplete) throw new Error(SESSION_UNAVAILABLE);
        let code = await requestAuthenticatorCode({
          title: text.m("confirmNewCode"),
          warning: path === "/auth/totp/backup/regenerate" ? text.m("regenerateWarning") : undefined,
          cancelLabel: text.g("cancel"),
          confirmLabel,
          totpLabel: text.s("useAuthenticatorCode"),
          backupLabel: text.s("useBackupCode"),
          backupAllowed: path !== "/auth/totp/rotate",
          signal: controller.signal,
          isCurrent,
        });
        if (code === null || !isCurrent()) return;
        const again = await services.getSession();
        if (
          !isCurrent() ||
          again.walletId !== session.walletId ||
          again.deviceId !== session.deviceId ||
          again.accessToken !== session.accessToken ||
          again.mfaComplete !== session.mfaComplete
        ) {
          throw new Error(SESSION_CHANGED);
        }
        setBusy(true);
        const body = path === "/auth/totp/rotate" ? { currentCode: code } : codeBody(code);
        code = null;
        const reply = await services.manage(path, again.accessToken, body, controller.signal);
        if (!isCurrent()) return;
        const replied = reply !== null && typeof reply === "object" ? (reply as Record<string, unknown>) : {};
        if (path === "/auth/totp/backup/regenerate") {
          if (!isBackupCodeList(replied.backupCodes)) throw new Error(BACKUP_CODES_NOT_RETURNED);
          setCodesSaved(false);
          setBackupCodes(replied.backupCodes);
        }
        if (replied.secret !== undefined) setNewKey(normalizeSetupKey(readSecret(reply)));
        if (path !== "/auth/totp/backup/regenerate") {
          try {
            const next = await readStatus();
            if (mounted.current) setStatus(next);
          } catch (reason) {
            if (mounted.current) setError(reason instanceof Error ? reason.message : String(reason));
          }
        }
      } catch {
        if (isCurrent() && mounted.current) setError(unavailable);
      } finally {
        if (action.current === controller) action.current = null;
        if (mounted.current) setBusy(false);
      }
    },
    [backupCodes.length, services, readStatus, text, unavailable, confirmLabel],
  );

  const confirmNewKey = useCallback(async () => {
    if (busy || !isTotpCode(confirmCode)) return;
    const code = confirmCode;
    setConfirmCode("");
    setBusy(true);
    setError("");
    try {
      const session = await services.getSession();
      const reply = readVerifyReply(await services.verify(session.accessToken, codeBody(code)));
      if (!isBackupCodeList(reply.backupCodes)) throw new Error(BACKUP_CODES_NOT_RETURNED);
      if (!mounted.current) return;
      setCodesSaved(false);
      setBackupCodes(reply.backupCodes);
      setNewKey("");
    } catch {
      if (mounted.current) setError(unavailable);
    } finally {
      if (mounted.current) setBusy(false);
    }
  }, [busy, confirmCode, services, unavailable]);

  if (loading) {
    return (
      <p role="status" className="text-sm text-muted-foreground">
        {text.m("checkingAuthenticator")}
      </p>
    );
  }
  if (status === null) {
    return (
      <p role="alert" className="text-sm text-muted-foreground">
        {unavailable}
      </p>
    );
  }
  if (!status.available) {
    return <p className="rounded-md bg-muted p-3 text-sm text-muted-foreground">{unavailable}</p>;
  }
  const actionsDisabled = busy || backupCodes.length > 0;
  return (
    <section aria-labelledby="authenticator-management-title" className="space-y-4">
      <div>
        <h3 id="authenticator-management-title" className="font-semibold">
          {text.g("authenticator")}
        </h3>
        <p className="text-sm text-muted-foreground">{status.enabled ? text.g("enabled") : text.a("disabled")}</p>
      </div>
      {status.enabled ? (
        <div className="flex flex-wrap gap-3">
          <Button tone="outline" disabled={actionsDisabled} onClick={() => void run("/auth/totp/rotate")}>
            {text.m("rotateAuthenticator")}
          </Button>
          <Button tone="outline"
            disabled={actionsDisabled}
            onClick={() => void run("/auth/totp/backup/regenerate")}
          >
            {text.m("regenerateBackupCodes")}
          </Button>
          <Button tone="outline" disabled={actionsDisabled} onClick={() => void run("/auth/totp/disable")}>
            {text.m("disableAuthenticator")}
          </Button>
        </div>
      ) : (
        <Button onClick={() => services.navigate(AUTHENTICATOR_SETUP_PATH)}>
          {text.g("enableAuthenticator")}
        </Button>
      )}
      {error !== "" ? (
        <p role="alert" dir="auto" className="text-sm text-destructive">
          {error}
        </p>
      ) : null}
      {backupCodes.length > 0 ? (
        <div className="space-y-3 rounded-lg border border-amber-500/50 bg-amber-500/10 p-4">
          <p className="font-medium">{text.s("saveBackupCodes")}</p>
          <ul dir="ltr" className="grid grid-cols-1 gap-2 font-mono sm:grid-cols-2">
            {backupCodes.map((code) => (
              <li key={code}>{code}</li>
            ))}
          </ul>
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" className="size-4 accent-primary" checked={codesSaved} onChange={(event) => setCodesSaved(event.target.checked)} />
            {text.s("backupCodesSaved")}
          </label>
          <Button
            disabled={!codesSaved || busy}
            onClick={() => {
              setBackupCodes([]);
              setCodesSaved(false);
            }}
          >
            {text.m("done")}
          </Button>
        </div>
      ) : null}
      {newKey !== "" ? (
        <form
          className="space-y-3 rounded-lg border p-4"
          onSubmit={(event) => {
            event.preventDefault();
            void confirmNewKey();
          }}
        >
          <p id="authenticator-new-key-title" className="font-medium">
            {text.s("authenticatorEnrollment")}
          </p>
          <code dir="ltr" className="block break-all font-mono">
            {newKey}
          </code>
          <div className="flex gap-3">
            <Input
              className="h-10 w-40 font-mono tracking-widest"
              aria-labelledby="authenticator-new-key-title"
              autoComplete="one-time-code"
              inputMode="numeric"
              maxLength={6}
              placeholder={CODE_PLACEHOLDER}
              dir="ltr"
              value={confirmCode}
              onChange={(event) => setConfirmCode(normalizeCodeInput(event.target.value, false))}
            />
            <Button type="submit" disabled={busy || !isTotpCode(confirmCode)}>
              {text.m("confirmNewCode")}
            </Button>
          </div>
          <Button tone="link" className="px-0" onClick={() => setNewKey("")}>
            {text.m("hideSecret")}
          </Button>
        </form>
      ) : null}
    </section>
  );
}
