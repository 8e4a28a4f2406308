// The vault-password dialog that authorizes one payment: the password (moved out of its field
// before the call), an optional authenticator or backup code, and the error of a failed try.
// Closing is ignored while a confirmation runs.

import { KeyRoundIcon } from "lucide-react";
import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import { flushSync } from "react-dom";
import { useSettingsText } from "../../../i18n";
import { vaultPasswordFailureText } from "../../../i18n/password-lockout-text";
import { passwordFailureKind, passwordLockout, SECURITY_HOLD } from "../../../lib/password-lockout";
import { useLockoutSeconds } from "../../../lib/use-lockout-seconds";
import { Button } from "../../../ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../../ui/dialog";
import { Input } from "../../../ui/input";
import { Label } from "../../../ui/label";
import { Spinner } from "../../../ui/spinner";

export interface VaultAuthorizationDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  onConfirm: (password: string, totpCode: string, backupCode: string) => Promise<void>;
  onAuthorized: () => void;
  title: string;
  description: string;
  factorDescription: string;
  factorLabel: string;
  totpPlaceholder: string;
  backupCodePlaceholder: string;
  unavailableMessage: string;
  describeError: (error: unknown) => string;
  factorEnabled?: boolean;
  authorizationReady?: boolean;
  /** The payment is being staged again after a failed try: confirming waits for it. */
  preparing?: boolean;
  /** The kind of payment, carried as `data-kind` for tests and styling. */
  kind?: string;
}

export function VaultAuthorizationDialog({
  open,
  onOpenChange,
  onConfirm,
  onAuthorized,
  title,
  description,
  factorDescription,
  factorLabel,
  totpPlaceholder,
  backupCodePlaceholder,
  unavailableMessage,
  describeError,
  factorEnabled = false,
  authorizationReady = true,
  preparing = false,
  kind,
}: VaultAuthorizationDialogProps) {
  const { t, locale } = useSettingsText();
  const [password, setPassword] = useState("");
  const [totpCode, setTotpCode] = useState("");
  const [backupCode, setBackupCode] = useState("");
  const [failure, setFailure] = useState("");
  /** The line is the known lockout's: it counts the seconds down and goes when the wait ends. */
  const [lockoutLine, setLockoutLine] = useState(false);
  const lockoutSeconds = useLockoutSeconds();
  const error = !lockoutLine ? failure : lockoutSeconds === undefined ? "" : (vaultPasswordFailureText(locale, SECURITY_HOLD) ?? "");
  const setError = (text: string) => {
    setLockoutLine(false);
    setFailure(text);
  };
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const passwordField = useRef<HTMLInputElement>(null);
  /** A refused try: the password field takes focus again once it is enabled, for the next try. */
  const [retryFocus, setRetryFocus] = useState(0);
  useEffect(() => {
    if (retryFocus > 0 && !busy) passwordField.current?.focus();
  }, [retryFocus, busy]);
  const ids = { password: useId(), totp: useId(), backup: useId(), error: useId() };

  const emptyFields = () => {
    setPassword("");
    setTotpCode("");
    setBackupCode("");
  };

  useEffect(() => {
    if (!open) {
      emptyFields();
      setError("");
    }
  }, [open]);

  const requestClose = (next: boolean) => {
    if (next) {
      onOpenChange(true);
      return;
    }
    if (busyRef.current) return;
    emptyFields();
    setError("");
    onOpenChange(false);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busyRef.current || preparing) return;
    if (password === "") {
      setError(t("passwordRequired"));
      return;
    }
    // While a known lockout runs the core refuses every password: nothing is sent and what is
    // typed stays in its field.
    if (passwordLockout.secondsLeft(Date.now()) !== undefined) {
      setLockoutLine(true);
      return;
    }
    let secret = password;
    const factor = { totp: totpCode, backup: backupCode };
    busyRef.current = true;
    // the field is empty on screen before the password leaves for the native call
    flushSync(() => {
      setPassword("");
      setBusy(true);
      setError("");
    });
    try {
      const pending = onConfirm(secret, factor.totp, factor.backup);
      secret = "";
      setTotpCode("");
      setBackupCode("");
      await pending;
      busyRef.current = false;
      setBusy(false);
      onOpenChange(false);
      onAuthorized();
    } catch (reason) {
      if (passwordFailureKind(reason) === "lockout" && passwordLockout.secondsLeft(Date.now()) !== undefined) setLockoutLine(true);
      else setError(describeError(reason));
      setRetryFocus((count) => count + 1);
    } finally {
      secret = "";
      emptyFields();
      busyRef.current = false;
      setBusy(false);
    }
  };

  return (
    <Dialog open={open} onOpenChange={requestClose}>
      <DialogContent
        closeLabel={t("close")}
        className="max-h-[85vh] overflow-y-auto"
        onEscapeKeyDown={(event) => {
          if (busyRef.current) event.preventDefault();
        }}
        onPointerDownOutside={(event) => {
          if (busyRef.current) event.preventDefault();
        }}
        onInteractOutside={(event) => {
          if (busyRef.current) event.preventDefault();
        }}
        data-testid="vault-authorization-dialog"
        data-kind={kind}
        aria-busy={busy}
      >
        <DialogHeader>
          <div className="flex items-center gap-2">
            <KeyRoundIcon aria-hidden="true" className="size-5 text-primary" />
            <DialogTitle>{title}</DialogTitle>
          </div>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <form className="grid gap-4" onSubmit={submit} noValidate>
          <div className="grid gap-2">
            <Label htmlFor={ids.password}>{t("vaultPassword")}</Label>
            <Input
              id={ids.password}
              ref={passwordField}
              type="password"
              autoComplete="current-password"
              autoFocus
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              disabled={busy}
              aria-invalid={error !== ""}
              aria-describedby={error === "" ? undefined : ids.error}
              data-testid="vault-password"
            />
            {error !== "" && (
              <p id={ids.error} role="alert" dir="auto" className="text-sm text-destructive" data-testid="vault-authorization-error">
                {error}
              </p>
            )}
          </div>
          {factorEnabled && (
            <div className="grid gap-2">
              <p className="text-sm text-muted-foreground">{factorDescription}</p>
              <Label htmlFor={ids.totp}>{factorLabel}</Label>
              <Input
                id={ids.totp}
                inputMode="numeric"
                autoComplete="one-time-code"
                placeholder={totpPlaceholder}
                value={totpCode}
                onChange={(event) => setTotpCode(event.target.value.trim())}
                disabled={busy}
                data-testid="vault-totp"
              />
              <Input
                aria-label={backupCodePlaceholder}
                autoComplete="off"
                placeholder={backupCodePlaceholder}
                value={backupCode}
                onChange={(event) => setBackupCode(event.target.value.trim())}
                disabled={busy}
                data-testid="vault-backup-code"
              />
            </div>
          )}
          {!authorizationReady && (
            <p role="status" className="text-sm text-muted-foreground" data-testid="vault-authorization-unavailable">
              {unavailableMessage}
            </p>
          )}
          <DialogFooter>
            <Button tone="outline" onClick={() => requestClose(false)} disabled={busy}>
              {t("cancel")}
            </Button>
            <Button type="submit" disabled={busy || preparing || !authorizationReady} data-testid="vault-authorize">
              {(busy || preparing) && <Spinner label={t("authorize")} className="size-4" />}
              {t("authorize")}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
