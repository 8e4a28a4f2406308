// The access gate: asks the service whether this device's region and connection may use the
// wallet, follows the service session and the security hold, and shows the restricted screen or
// the hold screen instead of its content when they say no. Outside the desktop window it passes
// its content through.

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from "react";
import { useLocation } from "wouter";
import { accessPresentationKey, accessText, regionBodyKey } from "../../api/access";
import type { AccessTextKey } from "../../api/access-texts";
import { apiRequest, subscribeRejectedApiSession } from "../../api/api-runtime";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { useLocale } from "../../i18n";
import { nativeWallet } from "../../native-bridge/native-wallet";
import {
  getDesktopSession,
  getPublishedDesktopSession,
  getWalletHoldSnapshot,
  resetDesktopSession,
  subscribeDesktopSession,
  subscribeWalletHold,
  verifyCurrentWalletAccess,
  type DesktopSession,
} from "../../session/desktop-session";
import { Spinner } from "../../ui/spinner";
import { AccessContext, ExistingWalletAccessContext, type ExistingWalletAnswer } from "./access-context";
import {
  INITIAL_PERMISSION,
  accessContextValue,
  checkGrant,
  grantPermission,
  isPermissionCurrent,
  keepsRegionRecord,
  withdrawPermission,
  type PermissionRecord,
} from "./access-rules";
import { checkExistingWalletAccess } from "./existing-wallet-access";
import { writeHoldLocale } from "./hold-locale";
import { DENIED_REGION_ACCESS, readRegionAccess, type RegionAccess, type ServiceRequest } from "./region-access";
import { RestrictedScreen } from "./restricted-screen";
import { SecurityHoldScreen } from "./security-hold-screen";

export const ACCESS_VERIFY_INTERVAL_MS = 15_000;
export const HOLD_RETRY_INTERVAL_MS = 60_000;

const WALLET_ACCESS_NOT_CONFIRMED = "Wallet access not confirmed";
const SESSION_CHANGED_DURING_CHECK = "The authenticated session changed. Retry existing-wallet access.";
const WALLET_CHANGED_DURING_CHECK = "The wallet or session changed during verification.";
const GRANT_REFUSED_AFTER_CHECK = "The wallet or session changed. Verify access again.";
const SETUP_PATH = "/wallet-setup";
const AUTHENTICATOR_PATH = "/wallet-setup/authenticator";
const HOME_PATH = "/";

const requestService: ServiceRequest = (path, init) =>
  apiRequest(path, {
    method: init.method ?? "GET",
    headers: init.headers ?? {},
    cache: init.cache ?? "no-store",
    ...(init.signal ? { signal: init.signal } : {}),
  });

function isFull(session: DesktopSession | null): session is DesktopSession {
  return session !== null && session.mfaComplete;
}

function failureCode(error: unknown): string | undefined {
  const code = (error as { code?: unknown } | null)?.code;
  return typeof code === "string" ? code : undefined;
}

export interface AccessGateProps {
  children: ReactNode;
  /** The options panel without a full session: the setup page in existing-wallet mode. */
  existingWalletOptions: ReactNode;
  /** The options panel with a full session: the send page in recovery-only mode. */
  recoveryOptions: ReactNode;
}

export function AccessGate(props: AccessGateProps) {
  if (!isNativeDesktop()) return props.children;
  return <NativeAccessGate {...props} />;
}

function NativeAccessGate({ children, existingWalletOptions, recoveryOptions }: AccessGateProps) {
  const { locale } = useLocale();
  const [path, navigate] = useLocation();
  const held = useSyncExternalStore(subscribeWalletHold, getWalletHoldSnapshot, () => null);

  const [session, setSession] = useState<DesktopSession | null>(null);
  const [record, setRecord] = useState<RegionAccess | null>(null);
  const [permission, setPermissionState] = useState<PermissionRecord>(INITIAL_PERMISSION);
  const [checking, setChecking] = useState(true);
  const [message, setMessage] = useState<AccessTextKey | null>(null);
  const [optionsOpen, setOptionsOpenState] = useState(false);
  const [busy, setBusyState] = useState(false);
  const [manageMode, setManageMode] = useState(false);
  const [holdRetrying, setHoldRetrying] = useState(false);

  // Live values for asynchronous steps: every result is checked against them before it lands.
  const sessionRef = useRef<DesktopSession | null>(null);
  const permissionRef = useRef<PermissionRecord>(INITIAL_PERMISSION);
  const epochRef = useRef(0);
  const recheckDueRef = useRef(false);
  const busyRef = useRef(false);
  const optionsOpenRef = useRef(false);
  const verifyingRef = useRef(false);
  const holdRetryRef = useRef(false);
  const mountedRef = useRef(true);

  const setPermission = useCallback((next: PermissionRecord) => {
    permissionRef.current = next;
    setPermissionState(next);
  }, []);
  const withdraw = useCallback(() => setPermission(withdrawPermission(permissionRef.current)), [setPermission]);
  const setOptionsOpen = useCallback((open: boolean) => {
    optionsOpenRef.current = open;
    setOptionsOpenState(open);
  }, []);
  const setBusy = useCallback((value: boolean) => {
    busyRef.current = value;
    setBusyState(value);
  }, []);

  const runCheck = useCallback(async () => {
    if (busyRef.current) return;
    const epoch = epochRef.current;
    const checked = sessionRef.current;
    withdraw();
    setChecking(true);
    try {
      if (isFull(checked) && !(await verifyCurrentWalletAccess(checked))) throw new Error(WALLET_ACCESS_NOT_CONFIRMED);
      const reply = await readRegionAccess(requestService, checked?.accessToken ?? null);
      if (!mountedRef.current || epochRef.current !== epoch) return;
      if (getWalletHoldSnapshot() !== null) {
        setRecord(DENIED_REGION_ACCESS);
        setChecking(false);
        return;
      }
      // A session change meanwhile starts its own check, which takes over.
      if (sessionRef.current !== checked) return;
      const grant = checkGrant(reply, checked);
      setPermission(grantPermission(permissionRef.current, grant, checked));
      setRecord(checked !== null && !checked.mfaComplete ? DENIED_REGION_ACCESS : reply);
      setChecking(false);
      if (optionsOpenRef.current && isFull(checked) && grant) {
        setOptionsOpen(false);
        navigate(HOME_PATH);
      }
    } catch {
      if (!mountedRef.current || epochRef.current !== epoch) return;
      withdraw();
      recheckDueRef.current = true;
      setRecord(DENIED_REGION_ACCESS);
      setChecking(false);
    }
  }, [navigate, setOptionsOpen, setPermission, withdraw]);

  // Start, session changes and rejected tokens. A session published before the gate mounted (a
  // sign-in that a screen outside the gate started) is the gate's from the start: it is heard as
  // no change, and without it the gate would never verify that session's access again.
  useEffect(() => {
    mountedRef.current = true;
    const current = getPublishedDesktopSession();
    if (current !== sessionRef.current) {
      sessionRef.current = current;
      setSession(current);
    }
    void runCheck();
    const stopSession = subscribeDesktopSession((next) => {
      const previous = sessionRef.current;
      if (next === previous) return;
      sessionRef.current = next;
      setSession(next);
      withdraw();
      if (!keepsRegionRecord(previous, next)) {
        // During an existing-wallet check the screen keeps the denied record instead of a spinner.
        setRecord(busyRef.current ? DENIED_REGION_ACCESS : null);
      }
      if (next === null) epochRef.current += 1;
      void runCheck();
    });
    const stopRejected = subscribeRejectedApiSession((token) => {
      if (sessionRef.current === null || sessionRef.current.accessToken !== token) return;
      withdraw();
      epochRef.current += 1;
      sessionRef.current = null;
      setSession(null);
      setRecord(DENIED_REGION_ACCESS);
      setChecking(false);
      setMessage("authBody");
    });
    return () => {
      mountedRef.current = false;
      epochRef.current += 1;
      stopSession();
      stopRejected();
    };
  }, [runCheck, withdraw]);

  // A full session's access is verified every 15 s and when the window comes back.
  useEffect(() => {
    if (!isFull(session)) return;
    const verify = async () => {
      if (verifyingRef.current || sessionRef.current !== session) return;
      verifyingRef.current = true;
      let confirmed = false;
      try {
        confirmed = await verifyCurrentWalletAccess(session);
      } catch {
        confirmed = false;
      } finally {
        verifyingRef.current = false;
      }
      if (!mountedRef.current || sessionRef.current !== session) return;
      if (confirmed) {
        if (recheckDueRef.current) {
          recheckDueRef.current = false;
          void runCheck();
        }
        return;
      }
      withdraw();
      recheckDueRef.current = true;
      setRecord(DENIED_REGION_ACCESS);
    };
    const timer = setInterval(() => void verify(), ACCESS_VERIFY_INTERVAL_MS);
    const onEvent = () => void verify();
    window.addEventListener("online", onEvent);
    window.addEventListener("focus", onEvent);
    return () => {
      clearInterval(timer);
      window.removeEventListener("online", onEvent);
      window.removeEventListener("focus", onEvent);
    };
  }, [session, runCheck, withdraw]);

  // Any change of the hold ends manage mode and withdraws the grant.
  const firstHold = useRef(true);
  useEffect(() => {
    if (firstHold.current) {
      firstHold.current = false;
      return;
    }
    setManageMode(false);
    withdraw();
  }, [held, withdraw]);

  // The hold locale follows the interface while a full session exists and no hold is set.
  useEffect(() => {
    if (isFull(session) && held === null) writeHoldLocale(session.local.wallet_identity_public_key, locale);
  }, [session, locale, held]);

  const holdRetry = useCallback(async () => {
    if (holdRetryRef.current || getWalletHoldSnapshot() === null) return;
    holdRetryRef.current = true;
    setHoldRetrying(true);
    try {
      resetDesktopSession();
      await getDesktopSession();
    } catch (error) {
      if (mountedRef.current && failureCode(error) === "TOTP_REQUIRED") {
        setManageMode(true);
        setOptionsOpen(true);
        navigate(AUTHENTICATOR_PATH);
      }
    } finally {
      holdRetryRef.current = false;
      if (mountedRef.current) {
        setHoldRetrying(false);
        if (getWalletHoldSnapshot() === null) setManageMode(false);
      }
    }
  }, [navigate, setOptionsOpen]);

  const manage = useCallback(() => {
    withdraw();
    setManageMode(true);
    setOptionsOpen(true);
    navigate(SETUP_PATH);
  }, [navigate, setOptionsOpen, withdraw]);

  const onSetupRoute = path === SETUP_PATH || path === AUTHENTICATOR_PATH;
  const showHoldScreen = held !== null && !(manageMode && onSetupRoute);

  // The hold screen retries by itself every 60 s outside manage mode.
  useEffect(() => {
    if (!showHoldScreen) return;
    const timer = setInterval(() => void holdRetry(), HOLD_RETRY_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [showHoldScreen, holdRetry]);

  const openExistingWallet = useCallback(async (): Promise<ExistingWalletAnswer> => {
    if (busyRef.current) return "denied";
    epochRef.current += 1;
    const epoch = epochRef.current;
    setBusy(true);
    withdraw();
    setRecord(DENIED_REGION_ACCESS);
    setMessage("checking");
    try {
      const outcome = await checkExistingWalletAccess({
        readNativeRecord: () => nativeWallet.publicInfo(),
        signIn: () => getDesktopSession(),
        checkAccess: async (token) => {
          const again = await getDesktopSession();
          if (again.accessToken !== token || !(await verifyCurrentWalletAccess(again))) {
            throw new Error(WALLET_ACCESS_NOT_CONFIRMED);
          }
          return readRegionAccess(requestService, token);
        },
        isCurrent: () => mountedRef.current && epochRef.current === epoch,
        onProgress: () => setMessage("checking"),
      });
      if (outcome.status === "mfa-required") {
        setMessage("mfa");
        return "mfa-required";
      }
      const current = sessionRef.current;
      if (current !== null && current.accessToken !== outcome.session.accessToken) throw new Error(SESSION_CHANGED_DURING_CHECK);
      if (epochRef.current !== epoch) throw new Error(WALLET_CHANGED_DURING_CHECK);
      if (current === null) {
        sessionRef.current = outcome.session;
        setSession(outcome.session);
      }
      const granted = sessionRef.current;
      if (granted === null || granted.accessToken !== outcome.session.accessToken || getWalletHoldSnapshot() !== null) {
        throw new Error(GRANT_REFUSED_AFTER_CHECK);
      }
      setPermission(grantPermission(permissionRef.current, checkGrant(outcome.record, granted), granted));
      setRecord(outcome.record);
      setMessage(outcome.record.normalAccess ? null : regionBodyKey(outcome.record.code));
      if (outcome.record.normalAccess) {
        setOptionsOpen(false);
        navigate(HOME_PATH);
        return "checked";
      }
      return "denied";
    } catch (error) {
      setMessage(epochRef.current !== epoch ? "authBody" : accessPresentationKey(error));
      return "denied";
    } finally {
      if (mountedRef.current) {
        setBusy(false);
        if (epochRef.current === epoch) setChecking(false);
      }
    }
  }, [navigate, setBusy, setOptionsOpen, setPermission, withdraw]);

  const contextValue = useMemo(
    () =>
      accessContextValue({ record, permission, checking, held: held !== null }, () =>
        isPermissionCurrent(permissionRef.current, sessionRef.current, getWalletHoldSnapshot() !== null),
      ),
    [record, permission, checking, held],
  );
  const existingWalletValue = useMemo(() => ({ existingOnly: true, openExistingWallet, busy }), [openExistingWallet, busy]);

  const restricted = (shownRecord: RegionAccess) => (
    <RestrictedScreen
      record={shownRecord}
      message={message}
      busy={busy}
      optionsOpen={optionsOpen}
      onRetry={() => {
        setMessage(null);
        void runCheck();
      }}
      onToggleOptions={() => setOptionsOpen(!optionsOpenRef.current)}
      options={
        isFull(session) && held === null ? (
          <div className="flex flex-col gap-4">
            <p className="text-sm text-muted-foreground">{accessText(locale, "recovery")}</p>
            {recoveryOptions}
          </div>
        ) : (
          <ExistingWalletAccessContext.Provider value={existingWalletValue}>{existingWalletOptions}</ExistingWalletAccessContext.Provider>
        )
      }
    />
  );

  const granted = held === null && record !== null && !(checking && !busy) && record.normalAccess && permission.normalAccess;
  const checkingView = held === null && (record === null || (checking && !busy));
  let screen: ReactNode = null;
  if (held !== null) {
    screen = showHoldScreen ? (
      <SecurityHoldScreen onRetry={() => void holdRetry()} onManage={manage} retrying={holdRetrying} />
    ) : (
      restricted(DENIED_REGION_ACCESS)
    );
  } else if (checkingView) {
    screen = (
      <div className="flex min-h-screen items-center justify-center" data-testid="access-checking">
        <Spinner label={accessText(locale, "checking")} className="size-8 text-primary" />
      </div>
    );
  } else if (!granted) {
    screen = restricted(record!);
  }
  // The content stays mounted (hidden and inert) while a check runs, so a check does not reset it.
  return (
    <AccessContext.Provider value={contextValue}>
      {screen}
      {(granted || checkingView) && (
        <div data-slot="access-content" className={granted ? "contents" : undefined} hidden={!granted} inert={!granted}>
          {children}
        </div>
      )}
    </AccessContext.Provider>
  );
}
