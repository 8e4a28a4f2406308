// The authenticator panel of the setup page: the prompt that offers enrolment, the enrolment card
// (QR code, setup key, first code, backup codes shown once) and the full-window verification form
// that completes a session needing the second factor.

import { useEffect, useId, useRef, type FormEvent, type ReactNode } from "react";
import { Button } from "../../ui/button";
import { Input } from "../../ui/input";
import { QrCode } from "../../ui/qr-code";
import { Spinner } from "../../ui/spinner";
import type { AuthenticatorServices } from "./authenticator-services";
import { useAuthenticatorPanel } from "./use-authenticator-panel";
import { useAuthenticatorText } from "./use-authenticator-text";

export const PANEL_FOCUS_DELAY_MS = 100;
export const CODE_FOCUS_DELAY_MS = 50;
export const ENROLMENT_QR_SIZE = 200;
const QR_LABEL = "QR code";
const CODE_PLACEHOLDER = "000000";
const WIDE_CODE_LENGTH = 16;

export interface AuthenticatorPanelProps {
  /** True on the authenticator route: the panel is what the user came for. */
  explicitEnrollment: boolean;
  /** What the setup page does next: open the wallet, or run the gate's access check. */
  onComplete: () => Promise<void> | void;
  services: AuthenticatorServices;
  /** Why the code is asked for, shown in the verification dialog under its hint. */
  reason?: string;
}

const card = "rounded-xl border bg-card p-6 text-card-foreground shadow-sm";

export function AuthenticatorPanel({ explicitEnrollment, onComplete, services, reason }: AuthenticatorPanelProps) {
  const text = useAuthenticatorText();
  const enrollmentFailed = `${text.s("authenticatorEnrollment")}: ${text.g("error")}`;
  const panel = useAuthenticatorPanel({
    explicitEnrollment,
    onComplete,
    services,
    texts: {
      enrollmentFailed,
      restartFailed: `${text.a("restart")}: ${text.g("error")}`,
      fresh: text.a("fresh"),
      sixDigits: text.a("sixDigits"),
      verifyError: text.a("verifyError"),
      accessRequired: text.a("accessRequired"),
      accessError: text.a("accessError"),
      continueSessionChanged: text.a("continueSessionChanged"),
      continueWalletUnreadable: text.a("continueWalletUnreadable"),
      continueServiceRefused: text.a("continueServiceRefused"),
      checking: text.a("checking"),
      copyError: text.a("copyError"),
    },
  });
  const root = useRef<HTMLDivElement>(null);
  const codeField = useRef<HTMLInputElement>(null);
  const ids = useId();

  useEffect(() => {
    if (!explicitEnrollment) return;
    const timer = setTimeout(() => {
      root.current?.scrollIntoView({ behavior: "smooth", block: "start" });
      root.current?.focus({ preventScroll: true });
    }, PANEL_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [explicitEnrollment]);

  const verificationShown = panel.view === "verification";
  useEffect(() => {
    if (!verificationShown) return;
    const timer = setTimeout(() => codeField.current?.focus(), CODE_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [verificationShown, panel.backupMode]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void panel.verify();
  };

  const errorLine =
    panel.error === "" ? null : (
      <p role="alert" className="text-sm text-destructive">
        {panel.error}
      </p>
    );

  let content: ReactNode = null;
  switch (panel.view) {
    case "nothing":
      break;
    case "loading":
      content = (
        <section className={card} aria-busy="true" aria-labelledby={`${ids}-title`}>
          <h2 id={`${ids}-title`} className="text-lg font-semibold">
            {text.a("title")}
          </h2>
          <p role="status" className="mt-3 flex items-center gap-2 text-sm text-muted-foreground">
            <Spinner label={text.g("loading")} />
            {text.g("loading")}
          </p>
          {errorLine}
        </section>
      );
      break;
    case "prompt":
      content = (
        <section className={card} aria-labelledby={`${ids}-title`}>
          <h2 id={`${ids}-title`} className="text-lg font-semibold">
            {text.a("title")}
          </h2>
          <p className="mt-2 text-sm font-semibold">{text.a("disabled")}</p>
          <p className="mt-1 text-sm text-muted-foreground">
            {text.a("optional")}
            {panel.available === false ? ` ${text.a("unavailable")}` : ""}
          </p>
          {panel.available === true ? (
            <div className="mt-4 flex flex-wrap gap-3">
              <Button disabled={panel.busy} onClick={() => void panel.startEnrollment()}>
                {text.s("setupAuthenticator")}
              </Button>
              <Button tone="outline" disabled={panel.busy} onClick={() => void panel.notNow()}>
                {text.a("later")}
              </Button>
            </div>
          ) : null}
          {errorLine}
        </section>
      );
      break;
    case "verification":
      content = (
        <div className="fixed inset-0 z-50 flex items-center justify-center bg-background/95 p-4">
          <form
            role="dialog"
            aria-modal="true"
            aria-labelledby={`${ids}-title`}
            aria-describedby={reason === undefined ? `${ids}-hint` : `${ids}-hint ${ids}-reason`}
            className={`${card} w-full max-w-md space-y-4`}
            onSubmit={submit}
          >
            <h2 id={`${ids}-title`} className="text-lg font-semibold">
              {text.s("authenticatorVerification")}
            </h2>
            <p id={`${ids}-hint`} className="text-sm text-muted-foreground">
              {text.a("loginHint")}
            </p>
            {reason === undefined ? null : (
              <p id={`${ids}-reason`} className="text-sm text-muted-foreground" data-testid="session-code-reason">
                {reason}
              </p>
            )}
            <Input ref={codeField} className="h-10 font-mono text-base tracking-widest"
              aria-labelledby={`${ids}-title`}
              aria-describedby={`${ids}-hint`}
              autoComplete="one-time-code"
              inputMode={panel.backupMode ? "text" : "numeric"}
              maxLength={panel.backupMode ? 32 : 6}
              placeholder={panel.backupMode ? text.a("backupPlaceholder") : CODE_PLACEHOLDER}
              spellCheck={false}
              dir="ltr"
              value={panel.code}
              onChange={(event) => panel.setCode(event.target.value)}
            />
            <Button type="submit" className="w-full" disabled={!panel.codeValid || panel.busy}>
              {text.a("verifyEnter")}
            </Button>
            <Button tone="link" className="px-0" onClick={panel.toggleBackupMode}>
              {panel.backupMode ? text.s("useAuthenticatorCode") : text.s("useBackupCode")}
            </Button>
            {errorLine}
          </form>
        </div>
      );
      break;
    case "enrolment":
      content = (
        <section className={card} aria-labelledby={`${ids}-title`}>
          <h2 id={`${ids}-title`} className="text-lg font-semibold">
            {text.s("authenticatorEnrollment")}
          </h2>
          {panel.successShown ? (
            <div className="mt-4 space-y-4">
              <p role="status" className="font-medium text-emerald-500">
                {text.a("success")}
              </p>
              {panel.backupCodes.length > 0 ? (
                <div className="space-y-3 rounded-lg border border-amber-500/50 bg-amber-500/10 p-4">
                  <p className="font-medium">{text.s("saveBackupCodes")}</p>
                  <ul
                    data-testid="backup-codes"
                    dir="ltr"
                    className={`grid gap-2 font-mono ${
                      panel.backupCodes.some((code) => code.length > WIDE_CODE_LENGTH) ? "grid-cols-1" : "grid-cols-1 sm:grid-cols-2"
                    }`}
                  >
                    {panel.backupCodes.map((code) => (
                      <li key={code}>{code}</li>
                    ))}
                  </ul>
                  <label className="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      className="size-4 accent-primary"
                      checked={panel.codesSaved}
                      onChange={(event) => panel.setCodesSaved(event.target.checked)}
                    />
                    {text.s("backupCodesSaved")}
                  </label>
                </div>
              ) : null}
              {panel.verified ? (
                <Button disabled={!panel.canContinue} onClick={() => void panel.proceed()}>
                  {text.s("continueToWallet")}
                </Button>
              ) : null}
              {/* the status and the error share a room kept while both are empty: the card does not move as they come and go */}
              <div className="min-h-10" data-testid="continue-outcome">
                {panel.status !== "" && panel.error === "" ? (
                  <p role="status" className="text-sm text-muted-foreground">
                    {panel.status}
                  </p>
                ) : null}
                {errorLine}
              </div>
            </div>
          ) : (
            <div className="mt-4 space-y-6">
              <div className="space-y-2">
                <h3 className="font-semibold">{text.a("scanTitle")}</h3>
                <p className="text-sm text-muted-foreground">{text.a("scanBody")}</p>
                <div className="inline-block rounded bg-white p-2">
                  <QrCode value={panel.otpauth} size={ENROLMENT_QR_SIZE} label={QR_LABEL} errorText={text.g("qrError")} />
                </div>
              </div>
              <div className="space-y-2">
                <h3 className="font-semibold">{text.a("confirmTitle")}</h3>
                <p className="text-sm text-muted-foreground">{text.a("confirmBody")}</p>
                <Button tone="link" className="px-0" aria-expanded={panel.keyShown} onClick={panel.toggleKeyShown}>
                  {panel.keyShown ? text.a("hide") : text.a("show")}
                </Button>
                {panel.keyShown ? (
                  <div className="flex flex-wrap items-center gap-3">
                    <code data-testid="setup-key" dir="ltr" className="break-all rounded bg-muted px-2 py-1 font-mono">
                      {panel.setupKey}
                    </code>
                    <Button tone="outline" onClick={() => void panel.copySetupKey()}>
                      {panel.copied ? text.g("copied") : text.g("copy")}
                    </Button>
                  </div>
                ) : null}
                <div className="rounded-lg border border-amber-500/50 bg-amber-500/10 p-3 text-sm">
                  <p className="font-semibold">{text.a("important")}</p>
                  <p>{text.a("warning")}</p>
                </div>
              </div>
              <form className="space-y-2" onSubmit={submit}>
                <h3 id={`${ids}-code`} className="font-semibold">
                  {text.a("codeTitle")}
                </h3>
                <p id={`${ids}-code-body`} className="text-sm text-muted-foreground">
                  {text.a("codeBody")}
                </p>
                <div className="flex gap-3">
                  <Input className="h-10 font-mono text-base tracking-widest"
                    aria-labelledby={`${ids}-code`}
                    aria-describedby={`${ids}-code-body`}
                    autoComplete="one-time-code"
                    inputMode="numeric"
                    maxLength={6}
                    placeholder={CODE_PLACEHOLDER}
                    dir="ltr"
                    value={panel.code}
                    onChange={(event) => panel.setCode(event.target.value)}
                  />
                  <Button type="submit" disabled={!panel.codeValid || panel.busy}>
                    {text.s("verify")}
                  </Button>
                </div>
                {errorLine}
                {panel.status !== "" ? (
                  <p role="status" className="text-sm text-emerald-500">
                    {panel.status}
                  </p>
                ) : null}
              </form>
              <div className="flex flex-wrap items-center justify-between gap-3">
                {panel.canGoBack ? (
                  <Button tone="outline" disabled={panel.busy} onClick={panel.back}>
                    {text.g("back")}
                  </Button>
                ) : (
                  <span />
                )}
                <Button tone="link" className="px-0" disabled={panel.busy} onClick={() => void panel.restartEnrollment()}>
                  {text.a("restart")}
                </Button>
              </div>
            </div>
          )}
        </section>
      );
      break;
  }

  return (
    <div ref={root} tabIndex={-1} data-slot="authenticator-panel" className="outline-none">
      {content}
    </div>
  );
}

