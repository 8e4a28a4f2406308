// The two-step dialog that changes the display name: the name first, then the vault password and,
// when the service asks for one, an authenticator or backup code. One attempt at a time, each
// bounded by a 15-second timer; Escape and Cancel close it unless an attempt runs.

import { useCallback, useEffect, useId, useRef, useState, type FormEvent } from "react";
import { apiRequest, isRecord } from "../../api/api-runtime";
import { useSettingsText } from "../../i18n";
import { credentialLabels } from "../../i18n/setup-text";
import { getDesktopSession, getWalletSessionIdentitySnapshot } from "../../session/desktop-session";
import { useCredentialStep } from "../../session/use-credential-step";
import { Button } from "../../ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../ui/dialog";
import { CredentialFields } from "../../ui/credential-fields";
import { Input } from "../../ui/input";
import { Spinner } from "../../ui/spinner";
import { ProfileNameError, authorizeProfileName, desktopProfileNameServices, type ProfileNameResult, type ProfileNameServices } from "./authorize-profile-name";
import { profileNameAllowed } from "./profile-name-rule";
import { profileNameText } from "./profile-name-texts";

export const PROFILE_NAME_ATTEMPT_MS = 15_000;
export const TOTP_STATUS_TIMEOUT_MS = 10_000;
export const PROFILE_NAME_INPUT_ID = "profile-name-input";
export const PROFILE_NAME_PASSWORD_ID = "profile-name-password";

export interface ProfileNameDialogProps {
  walletId: string;
  currentName: string;
  label: string;
  onClose: (result: ProfileNameResult | null) => void;
  services?: ProfileNameServices;
}

async function readRequirement(walletId: string, shown: () => boolean, signal: AbortSignal): Promise<boolean | null | undefined> {
  const session = await getDesktopSession();
  if (!shown() || getWalletSessionIdentitySnapshot() !== walletId || session.walletId !== walletId || !session.mfaComplete) {
    return undefined;
  }
  const reply = await apiRequest("/auth/totp/status", {
    headers: { authorization: `Bearer ${session.accessToken}` },
    cache: "no-store",
    signal,
  });
  return isRecord(reply) && typeof reply.enabled === "boolean" ? reply.enabled : null;
}

export function ProfileNameDialog({ walletId, currentName, label, onClose, services = desktopProfileNameServices }: ProfileNameDialogProps) {
  const { locale, t } = useSettingsText();
  const text = profileNameText(locale);
  const codeId = useId();
  const [step, setStep] = useState<1 | 2>(1);
  const [name, setName] = useState(currentName);
  const [requirement, setRequirement] = useState<boolean | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const credential = useCredentialStep();
  const passwordRef = credential.passwordRef;
  const shownRef = useRef(true);
  const busyRef = useRef(false);
  const controllerRef = useRef<AbortController | null>(null);

  const shown = useCallback(() => shownRef.current, []);
  const failedText = useRef(text.failed);
  failedText.current = text.failed;

  useEffect(() => {
    shownRef.current = true;
    const controller = new AbortController();
    const timer = setTimeout(() => controller.abort(), TOTP_STATUS_TIMEOUT_MS);
    readRequirement(walletId, shown, controller.signal).then(
      (known) => {
        if (!shownRef.current || known === undefined) return;
        if (known === null) setError(failedText.current);
        else setRequirement(known);
      },
      () => shownRef.current && setError(failedText.current),
    ).finally(() => clearTimeout(timer));
    return () => {
      shownRef.current = false;
      controller.abort();
      controllerRef.current?.abort();
      clearTimeout(timer);
      void services.cancel().catch(() => {});
    };
  }, [walletId, services, shown]);

  // Focus the password once step two shows with a known requirement.
  useEffect(() => {
    if (step === 2 && requirement !== null && !busy) requestAnimationFrame(() => passwordRef.current?.focus());
  }, [step, requirement, busy]);

  const nameOk = profileNameAllowed(name);
  const codeOk = credential.codeReady(requirement === true);
  const canSubmit = nameOk && requirement !== null && credential.hasPassword && codeOk && !busy;

  async function submit(event: FormEvent) {
    event.preventDefault();
    if (step === 1) {
      if (nameOk) setStep(2);
      return;
    }
    if (busyRef.current || !canSubmit || requirement === null) return;
    busyRef.current = true;
    const { password, factor, code } = credential.take();
    const factorCode = requirement ? { kind: factor, code } : null;
    setBusy(true);
    setError(null);
    const controller = new AbortController();
    controllerRef.current = controller;
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      controller.abort();
    }, PROFILE_NAME_ATTEMPT_MS);
    let stored = false;
    try {
      const result = await authorizeProfileName(
        {
          walletId,
          name,
          password,
          factor: factorCode,
          mfaRequired: requirement,
          signal: controller.signal,
          stillValid: () => shownRef.current && !timedOut,
        },
        services,
      );
      stored = true;
      // A stored name is reported even when the timer fired meanwhile: the attempt then went no
      // further than the device, and the result says it was not synchronised.
      if (shownRef.current) {
        shownRef.current = false;
        onClose(result);
      }
    } catch (failure) {
      if (!shownRef.current) return;
      if (failure instanceof ProfileNameError && failure.requirement !== undefined) {
        setRequirement(failure.requirement);
        credential.resetFactor();
      }
      setError(failure instanceof ProfileNameError && failure.failure === "password" ? text.passwordError : text.failed);
    } finally {
      clearTimeout(timer);
      controllerRef.current = null;
      busyRef.current = false;
      if (shownRef.current) {
        setBusy(false);
        if (!stored) {
          credential.clear();
          requestAnimationFrame(() => passwordRef.current?.focus());
        }
      }
    }
  }

  function cancel() {
    if (busyRef.current) return;
    credential.clear();
    shownRef.current = false;
    void services.cancel().catch(() => {});
    onClose(null);
  }

  return (
    <Dialog open onOpenChange={(open) => !open && cancel()}>
      {/* A stray click outside does not dismiss a credential dialog; Escape and Cancel do. */}
      <DialogContent
        data-testid="profile-name-dialog"
        aria-describedby="profile-name-rule"
        onInteractOutside={(event) => event.preventDefault()}
      >
        <DialogHeader>
          <DialogTitle>{text.edit}</DialogTitle>
          <DialogDescription className="sr-only">{label}</DialogDescription>
        </DialogHeader>
        <form className="flex flex-col gap-4" onSubmit={submit} noValidate>
          <div className="flex flex-col gap-2">
            <label htmlFor={PROFILE_NAME_INPUT_ID} className="text-sm font-medium">
              {label}
            </label>
            <Input
              id={PROFILE_NAME_INPUT_ID}
              dir="auto"
              spellCheck={false}
              autoComplete="off"
              maxLength={80}
              autoFocus
              value={name}
              disabled={step === 2}
              aria-describedby="profile-name-rule"
              onChange={(event) => setName(event.target.value)}
            />
            <p id="profile-name-rule" className="text-xs text-muted-foreground">
              {text.rule}
            </p>
          </div>
          {step === 2 && (
            <>
              <CredentialFields
                step={credential}
                passwordId={PROFILE_NAME_PASSWORD_ID}
                codeId={codeId}
                labels={credentialLabels(locale)}
                askCode={requirement === true}
                disabled={busy}
                passwordDisabled={requirement === null || busy}
              />
              {requirement === null && error === null && (
                <p role="status" className="flex items-center gap-2 text-sm text-muted-foreground">
                  <Spinner label={text.checking} />
                  {text.checking}
                </p>
              )}
            </>
          )}
          {error !== null && (
            <p role="alert" dir="auto" className="text-sm text-destructive">
              {error}
            </p>
          )}
          <DialogFooter>
            <Button tone="outline" onClick={cancel} disabled={busy}>
              {t("cancel")}
            </Button>
            <Button type="submit" disabled={step === 1 ? !nameOk : !canSubmit}>
              {busy && <Spinner label={text.save} />}
              {step === 1 ? text.saveStep : text.save}
            </Button>
          </DialogFooter>
        </form>
      </DialogContent>
    </Dialog>
  );
}
