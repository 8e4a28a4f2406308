// The authenticator panel's state and steps: start-up from the native record and the service's
// status, enrolment, verification (of an enrolment or of a sign-in that needs the factor), the
// backup codes shown once, and continuing into the wallet. After every await a step checks that
// the panel is still mounted; a verification whose wallet or session changed meanwhile stops
// without a word.

import { useCallback, useEffect, useRef, useState } from "react";
import {
  codeBody,
  failureSuffix,
  readSecret,
  readTotpStatus,
  readVerifyReply,
  renewedEnrolment,
  sameEnrolment,
  type AuthenticatorServices,
  type AuthenticatorSession,
} from "./authenticator-services";
import { continueFailure, SessionChangedError, type ContinueStep } from "./continue-failure";
import { dismissAuthenticator, isAuthenticatorDismissed } from "./dismissal";
import { isTotpRequired } from "../../session/totp-required";
import {
  BACKUP_CODE_COUNT,
  isBackupCodeList,
  isValidCode,
  normalizeCodeInput,
  normalizeSetupKey,
  authenticatorUri,
} from "./totp-format";

export const COPIED_MARK_MS = 2_000;
export const BACKUP_CODES_NOT_RECEIVED =
  "Backup codes were not received. Reauthenticate and regenerate them in Security preferences.";
export const ENROLLMENT_SESSION_CHANGED = "Enrollment session changed.";
const SESSION_NOT_COMPLETE = "The session's second factor is not complete.";

/** Fixed texts the steps put on screen; the panel's view supplies them in the current locale. */
export interface AuthenticatorPanelTexts {
  enrollmentFailed: string; // "Authenticator Enrollment: Something went wrong"
  restartFailed: string; // "Restart enrollment (…): Something went wrong"
  fresh: string;
  sixDigits: string;
  verifyError: string;
  accessRequired: string;
  accessError: string;
  continueSessionChanged: string;
  continueWalletUnreadable: string;
  continueServiceRefused: string;
  checking: string;
  copyError: string;
}

export interface AuthenticatorPanelOptions {
  explicitEnrollment: boolean;
  onComplete: () => Promise<void> | void;
  services: AuthenticatorServices;
  texts: AuthenticatorPanelTexts;
}

export type AuthenticatorPanelView = "loading" | "nothing" | "prompt" | "verification" | "enrolment";

export function useAuthenticatorPanel({ explicitEnrollment, onComplete, services, texts }: AuthenticatorPanelOptions) {
  const [walletId, setWalletId] = useState<string | null>(null);
  const [setupKey, setSetupKey] = useState("");
  const [code, setCodeText] = useState("");
  const [backupMode, setBackupMode] = useState(false);
  const [enabledView, setEnabledView] = useState(false);
  const [available, setAvailable] = useState<boolean | null>(null);
  const [verified, setVerified] = useState(false);
  const [successShown, setSuccessShown] = useState(false);
  const [backupCodes, setBackupCodes] = useState<string[]>([]);
  const [codesSaved, setCodesSaved] = useState(false);
  const [keyShown, setKeyShown] = useState(false);
  const [copied, setCopied] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [status, setStatus] = useState("");
  const [enrolmentSession, setEnrolmentSession] = useState<AuthenticatorSession | null>(null);

  const mounted = useRef(true);
  const verifying = useRef(false);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const latest = useRef({ services, texts, onComplete });
  latest.current = { services, texts, onComplete };

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      clearTimeout(copiedTimer.current);
    };
  }, []);

  // Start-up: the native record, then the service's status for this wallet.
  useEffect(() => {
    let live = true;
    const { services: s, texts: t } = latest.current;
    let full = false;
    void (async () => {
      try {
        const wallet = await s.publicInfo();
        if (!live) return;
        if (wallet.wallet_kind !== "full") return;
        full = true;
        setWalletId(wallet.wallet_id);
        const session = await s.getSession();
        if (!live) return;
        const totp = readTotpStatus(await s.totpStatus(session.accessToken));
        if (!live) return;
        setAvailable(totp.available);
        if (totp.enabled) setEnabledView(true);
        setVerified(session.mfaComplete);
        setSuccessShown(session.mfaComplete);
      } catch (reason) {
        if (!live) return;
        if (isTotpRequired(reason)) {
          setAvailable(true);
          setEnabledView(true);
          return;
        }
        setError(t.enrollmentFailed + failureSuffix(reason));
        if (full) setAvailable(false);
      }
    })();
    return () => {
      live = false;
    };
  }, []);

  const setCode = useCallback((text: string) => setCodeText(normalizeCodeInput(text, backupMode)), [backupMode]);

  const requestSetupKey = useCallback(async (): Promise<string> => {
    const { services: s } = latest.current;
    const session = await s.getSession();
    return normalizeSetupKey(readSecret(await s.enroll(session.accessToken)));
  }, []);

  const startEnrollment = useCallback(async () => {
    if (busy) return;
    setBusy(true);
    setError("");
    setStatus("");
    setCodeText("");
    setSuccessShown(false);
    // A new enrolment is not verified yet, whatever the session's factor state: its own first
    // code verifies it (and until then "Back" returns to the prompt).
    setVerified(false);
    try {
      const key = await requestSetupKey();
      if (!mounted.current) return;
      setSetupKey(key);
      setEnabledView(true);
    } catch {
      if (mounted.current) setError(latest.current.texts.enrollmentFailed);
    } finally {
      if (mounted.current) setBusy(false);
    }
  }, [busy, requestSetupKey]);

  const restartEnrollment = useCallback(async () => {
    if (busy) return;
    setBusy(true);
    setError("");
    setStatus("");
    try {
      const key = await requestSetupKey();
      if (!mounted.current) return;
      setSetupKey(key);
      setCodeText("");
      setBackupCodes([]);
      setCodesSaved(false);
      setKeyShown(false);
      setStatus(latest.current.texts.fresh);
    } catch {
      if (mounted.current) setError(latest.current.texts.restartFailed);
    } finally {
      if (mounted.current) setBusy(false);
    }
  }, [busy, requestSetupKey]);

  const back = useCallback(() => {
    if (busy || verified || setupKey === "") return;
    setSetupKey("");
    setCodeText("");
    setBackupCodes([]);
    setCodesSaved(false);
    setBackupMode(false);
    setKeyShown(false);
    setCopied(false);
    setError("");
    setStatus("");
    setSuccessShown(false);
    setEnabledView(false);
  }, [busy, verified, setupKey]);

  const toggleBackupMode = useCallback(() => {
    setBackupMode((mode) => !mode);
    setCodeText("");
    setError("");
  }, []);

  const verify = useCallback(async () => {
    const { services: s, texts: t } = latest.current;
    if (verifying.current || (enrolmentSession !== null && backupCodes.length > 0)) return;
    if (!isValidCode(code, backupMode)) {
      setError(t.sixDigits);
      return;
    }
    const enteredCode = code;
    const enrolling = setupKey !== "";
    verifying.current = true;
    setBusy(true);
    setError("");
    try {
      let session: AuthenticatorSession;
      let signedInWithFactor = false;
      try {
        session = await s.getSession();
      } catch (reason) {
        if (enrolling) throw reason;
        // The sign-in itself needs the factor: sign in again with the code.
        setCodeText("");
        session = await s.authenticateWithTotp(enteredCode, backupMode);
        signedInWithFactor = true;
      }
      if (!mounted.current) return;
      let codes: unknown;
      if (!signedInWithFactor) {
        setCodeText("");
        const reply = readVerifyReply(await s.verify(session.accessToken, codeBody(enteredCode)));
        codes = reply.backupCodes;
        if (enrolling || codes !== undefined) {
          if (!isBackupCodeList(codes)) throw new Error(BACKUP_CODES_NOT_RECEIVED);
          const wallet = await s.publicInfo();
          const current = await s.getSession();
          if (!mounted.current || !sameEnrolment(current, wallet, session)) return;
          setEnrolmentSession(current);
          setCodesSaved(false);
          setCodeText("");
          setSetupKey("");
          setBackupCodes(codes);
          setVerified(true);
          setSuccessShown(true);
          s.recordTotpVerified(current.walletId);
          return;
        }
      }
      if (!session.mfaComplete) session = await s.markMfaComplete(session);
      if (!session.mfaComplete) throw new Error(SESSION_NOT_COMPLETE);
      if (!mounted.current) return;
      setCodeText("");
      setVerified(true);
      setSuccessShown(true);
      s.recordTotpVerified(session.walletId);
    } catch {
      if (mounted.current) setError(t.verifyError);
    } finally {
      verifying.current = false;
      if (mounted.current) setBusy(false);
    }
  }, [code, backupMode, setupKey, enrolmentSession, backupCodes]);

  const codesPending =
    enrolmentSession !== null && backupCodes.length > 0 && (!codesSaved || backupCodes.length !== BACKUP_CODE_COUNT);

  const proceed = useCallback(async () => {
    const { services: s, texts: t, onComplete: complete } = latest.current;
    if (busy || codesPending) return;
    setBusy(true);
    setStatus(t.checking);
    setError("");
    // the step under way when a failure comes: the text says which one failed
    let step: ContinueStep = "session";
    /** Back to the verification form: the session now needs a code from the app. */
    const askForCode = () => {
      setEnrolmentSession(null);
      setBackupCodes([]);
      setCodesSaved(false);
      setVerified(false);
      setSuccessShown(false);
      setSetupKey("");
      setEnabledView(true);
      setError(t.accessRequired);
    };
    try {
      let session: AuthenticatorSession;
      try {
        session = await s.getSession();
      } catch (reason) {
        // the enrolment's session lapsed and the new sign-in needs the factor just enrolled
        if (enrolmentSession === null || !isTotpRequired(reason)) throw reason;
        if (mounted.current) askForCode();
        return;
      }
      if (enrolmentSession !== null) {
        step = "record";
        const wallet = await s.publicInfo();
        step = "session";
        if (!sameEnrolment(session, wallet, enrolmentSession)) {
          // The session the enrolment ran in lapsed (it is usable for a limited time after its
          // sign-in) and the page signed in again for the same wallet and device; that sign-in
          // lacks the factor the wallet now has. The enrolment is done: the new session takes a
          // code like any other.
          if (renewedEnrolment(session, wallet, enrolmentSession) && !session.mfaComplete) {
            if (mounted.current) askForCode();
            return;
          }
          throw new SessionChangedError(ENROLLMENT_SESSION_CHANGED);
        }
      }
      if (!session.mfaComplete) session = await s.markMfaComplete(enrolmentSession ?? session);
      if (!mounted.current) return;
      if (!session.mfaComplete) {
        askForCode();
        return;
      }
      setEnrolmentSession(null);
      setBackupCodes([]);
      setCodeText("");
      setSetupKey("");
      setCodesSaved(false);
      step = "complete";
      await complete();
    } catch (reason) {
      if (!mounted.current) return;
      const failure = continueFailure(step, reason);
      setError("own" in failure ? failure.own : t[failure.key]);
    } finally {
      if (mounted.current) {
        setStatus("");
        setBusy(false);
      }
    }
  }, [busy, codesPending, enrolmentSession]);

  const notNow = useCallback(async () => {
    if (busy || walletId === null) return;
    dismissAuthenticator(walletId);
    latest.current.services.resetSession();
    await proceed();
  }, [busy, walletId, proceed]);

  const copySetupKey = useCallback(async () => {
    const { services: s, texts: t } = latest.current;
    try {
      await s.writeClipboard(setupKey);
      if (!mounted.current) return;
      setCopied(true);
      clearTimeout(copiedTimer.current);
      copiedTimer.current = setTimeout(() => {
        if (mounted.current) setCopied(false);
      }, COPIED_MARK_MS);
    } catch {
      if (mounted.current) setError(t.copyError);
    }
  }, [setupKey]);

  let view: AuthenticatorPanelView;
  if (!enabledView && available === null) view = explicitEnrollment ? "loading" : "nothing";
  else if (!enabledView) {
    const prompt =
      walletId !== null &&
      (available === false || (available === true && (explicitEnrollment || !isAuthenticatorDismissed(walletId))));
    view = prompt ? "prompt" : "nothing";
  } else if (setupKey === "" && !verified) view = "verification";
  else view = "enrolment";

  return {
    view,
    available,
    setupKey,
    code,
    setCode,
    codeValid: isValidCode(code, backupMode),
    otpauth: setupKey === "" ? "" : authenticatorUri(setupKey),
    backupMode,
    toggleBackupMode,
    verified,
    successShown,
    backupCodes,
    codesSaved,
    setCodesSaved,
    keyShown,
    toggleKeyShown: () => setKeyShown((shown) => !shown),
    copied,
    busy,
    error,
    status,
    fromThisEnrolment: enrolmentSession !== null,
    canContinue: verified && !busy && !codesPending,
    canGoBack: setupKey !== "" && !verified,
    startEnrollment,
    restartEnrollment,
    back,
    verify,
    proceed,
    notNow,
    copySetupKey,
  };
}
