// The Send page's record of the payment it protects: the foreground (pending) payment, its status
// text and route record, the receipts, and the operations that check, submit and let go of it.
// One provider per Send page; the form, the authorization step and the pending screens share it.

import { useQueryClient } from "@tanstack/react-query";
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useLocation, useSearch } from "wouter";
import { isNativeDesktop } from "../../../native-bridge/desktop";
import { txText, useSettingsText } from "../../../i18n";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import { toast } from "../../../lib/toast-store";
import { useWalletSessionIdentity } from "../../../session/use-wallet-session-identity";
import type { SignedSend } from "../authorization/payment-context";
import { NormalPaymentGuard } from "../authorization/payment-guard";
import {
  submitPayment,
  UnverifiedSubmissionError,
  type ReviewedFigures,
  type SubmissionDeps,
  type SubmissionOutcome,
} from "../authorization/submit-payment";
import { acceptAndMove } from "./acceptance";
import { readHistory, readPending, writePending, removePending } from "./payment-records";
import { samePayment, statusPath, isPaymentKind, type PaymentIdentity } from "./payment-identity";
import { getWithSession, postWithSession, readForWallet, type ServiceRecord } from "./payment-service";
import { routeIdentity } from "../original-route-binding";
import { getDesktopSession, getWalletSessionIdentitySnapshot, readWithDesktopSession } from "../../../session/desktop-session";
import { forgetSignedPayment, keepSignedPayment, keptSignedPayment, withSession } from "./kept-signed-payment";
import { broadcastRouteReceipt, completedRouteReceipt, type BroadcastRouteReceipt } from "./route-receipts";
import { statusCheck } from "./status-check";
import type { TransferReceipt } from "./transfer-receipt";
import { leaveByPresentation, mayLeaveSend } from "./presentation-policy";
import { NO_AUTHORIZATION, type AuthorizationFlags, type OpenedOriginal } from "./monitors/monitor-port";
import { SendMonitors } from "./monitors/send-monitors";
import { useMonitorPort } from "./monitors/use-monitor-port";
import { readJsonForWallet } from "./monitors/wallet-read";

export const MUST_CHECK_TEXT = "The original payment must be checked before another payment can be sent. A connection failure does not mean it failed.";
export const SELECT_FROM_ACTIVITY = "Select the original payment from this wallet's Activity.";
export const ANOTHER_NEEDS_VERIFICATION = "Another payment needs verification before opening this original.";
export const UNABLE_TO_VERIFY = "Unable to verify the original payment.";
export const CHECK_OTHER_WALLET = "Original payment belongs to another wallet.";
export const CHECK_FAILED = "Unable to verify the original payment. Authenticate the wallet again, then check this same operation.";
export const RETRYING_TEXT = "Original operation checked. Retrying the exact same signed operation and identity; no new payment will be created.";
export const ACTIVE_WALLET_CHANGED = "The active wallet changed.";
export const FOREGROUND_CHANGED = "The foreground payment changed.";
export const LOADING_MIN_MS = 2_500;
export const ROUTE_STILL_PENDING = "Another original payment still needs verification.";
export const CANCELLATION_UNCONFIRMED = "The server has not confirmed cancellation of the original payment.";
export const PRESENTATION_CHANGED = "The original payment presentation changed.";

/** A reset asked for by the presentation monitor: the record that lets the watched payment go. */
export interface PresentationReset {
  record: ServiceRecord;
  watched: PaymentIdentity;
  walletId: string;
}

export interface SendPaymentOptions {
  recoveryOnly: boolean;
  /** Normal access is current (always true outside the desktop window). */
  isNormalAccessCurrent: () => boolean;
}

export interface SendPaymentValue {
  walletId: string | null;
  recoveryOnly: boolean;
  foreground: PaymentIdentity | null;
  statusText: string;
  routeRecord: ServiceRecord | null;
  successReceipt: TransferReceipt | null;
  broadcastReceipt: BroadcastRouteReceipt | null;
  checking: boolean;
  resetting: boolean;
  submitting: boolean;
  /** The loading card is shown (a submission, its minimum time, or the first check). */
  loading: boolean;
  resumeMode: boolean;
  setResumeMode: (on: boolean) => void;
  /** Raised by each lock seen on the Send page; work started before fails its guard. */
  lockGeneration: number;
  registerLock: () => void;
  isNormalAccessCurrent: () => boolean;
  /** Runs the submission of a signed payment (with the loading card). */
  submit: (signed: SignedSend, figures: ReviewedFigures, lockedSinceSigning: () => boolean, assertGuard: () => void) => Promise<SubmissionOutcome | null>;
  checkOriginal: () => Promise<void>;
  resetForAnother: (target?: "/send" | "/activity", presentation?: PresentationReset) => Promise<void>;
  showReceipt: (receipt: TransferReceipt | null) => void;
  /** Marks a payment as the foreground one (a route that could not be cancelled, and the like). */
  adoptForeground: (identity: PaymentIdentity, text: string) => void;
  /** Cancels the foreground original route (offered only while it is cancellable). */
  cancelOriginalRoute: () => Promise<void>;
  /** Closes a route the service reports cancelled; throws when it may not be closed. */
  closeCancelledRoute: (route: ServiceRecord, sessionWalletId: string) => void;
  /** Called by the form when a new payment's form should be fresh (new ids drawn). */
  onFreshPayment: (listener: () => void) => () => void;
  /** "Review and resume original payment" on a pending screen: the send screen reviews the route. */
  requestResume: () => void;
  onResumeRequest: (listener: () => void) => () => void;
  /** Reads the wallet's activity, Bitcoin balance and summary again. */
  refreshWallet: () => void;
  /** The authorization step reports what it holds (staged, signed, dialog open, authorizing); the monitors stand aside meanwhile. */
  reportAuthorization: (flags: Partial<AuthorizationFlags>) => void;
  /** The approval this screen prepared or submitted, re-read while it may still move. */
  trackedApproval: ServiceRecord | null;
  setTrackedApproval: (record: ServiceRecord | null) => void;
}

const SendPaymentContext = createContext<SendPaymentValue | null>(null);

export function useSendPayment(): SendPaymentValue {
  const value = useContext(SendPaymentContext);
  if (value === null) throw new Error("useSendPayment needs a SendPaymentProvider");
  return value;
}

/** The same outside a provider: null. */
export function useOptionalSendPayment(): SendPaymentValue | null {
  return useContext(SendPaymentContext);
}

const WALLET_QUERY_ROOTS = ["/api/activity", "/api/bitcoin/balance", "/api/wallet/summary"];

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}

const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export function SendPaymentProvider({ recoveryOnly, isNormalAccessCurrent, children }: SendPaymentOptions & { children: ReactNode }) {
  const walletId = useWalletSessionIdentity();
  const { locale } = useSettingsText();
  const queryClient = useQueryClient();
  const search = useSearch();
  const [, navigate] = useLocation();
  const [foreground, setForegroundState] = useState<PaymentIdentity | null>(null);
  const foregroundRef = useRef<PaymentIdentity | null>(null);
  const [statusText, setStatusText] = useState("");
  const [routeRecord, setRouteRecord] = useState<ServiceRecord | null>(null);
  const [successReceipt, setSuccessReceipt] = useState<TransferReceipt | null>(null);
  const [broadcastReceipt, setBroadcastReceipt] = useState<BroadcastRouteReceipt | null>(null);
  const [checking, setChecking] = useState(false);
  const [resetting, setResetting] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [loading, setLoading] = useState(false);
  const [resumeMode, setResumeMode] = useState(false);
  const [lockGeneration, setLockGeneration] = useState(0);
  const lockGenerationRef = useRef(0);
  const mountedRef = useRef(true);
  useEffect(() => {
    mountedRef.current = true;
    return () => void (mountedRef.current = false);
  }, []);
  const submittingRef = useRef(false);
  const signedRef = useRef<{ signed: SignedSend; figures: ReviewedFigures } | null>(null);
  const freshListeners = useRef(new Set<() => void>());
  const resumeListeners = useRef(new Set<() => void>());
  const authorizationFlags = useRef<AuthorizationFlags>(NO_AUTHORIZATION);
  const [trackedApproval, setTrackedApproval] = useState<ServiceRecord | null>(null);
  const [firstCheckLoading, setFirstCheckLoading] = useState(false);
  const [opened, setOpened] = useState<OpenedOriginal>({ loading: false, receipt: null });
  const [openedAnswer, setOpenedAnswer] = useState<{ identity: PaymentIdentity; answer: ServiceRecord } | null>(null);
  const drawnLockGeneration = useRef(0);
  const walletRef = useRef(walletId);
  walletRef.current = walletId;
  // the guard of this page's payments: mounted, no lock since the page opened, normal access current
  const guard = useMemo(
    () =>
      new NormalPaymentGuard(
        () =>
          mountedRef.current &&
          lockGenerationRef.current === drawnLockGeneration.current &&
          !recoveryOnly &&
          (!isNativeDesktop() || isNormalAccessCurrent()),
      ),
    [recoveryOnly, isNormalAccessCurrent],
  );

  const setForeground = useCallback((identity: PaymentIdentity | null) => {
    foregroundRef.current = identity;
    setForegroundState(identity);
  }, []);

  const refreshWallet = useCallback(() => {
    void queryClient.invalidateQueries({ predicate: (query) => WALLET_QUERY_ROOTS.includes(String(query.queryKey[0])) });
  }, [queryClient]);

  const freshPayment = useCallback(() => {
    signedRef.current = null;
    forgetSignedPayment(walletRef.current);
    for (const listener of [...freshListeners.current]) listener();
  }, []);

  // Opening the Send page: the pending payment, or the original named by the query.
  const params = new URLSearchParams(search);
  const queryPayment = params.get("payment");
  const queryKind = params.get("kind");
  useEffect(() => {
    setForeground(null);
    setStatusText("");
    setBroadcastReceipt(null);
    setSuccessReceipt(null);
    setRouteRecord(null);
    drawnLockGeneration.current = lockGenerationRef.current;
    if (walletId === null) return;
    try {
      const pending = readPending(walletId);
      let current = pending;
      if (queryPayment !== null || queryKind !== null) {
        const entry = readHistory(walletId).find((item) => item.operationId === queryPayment && item.kind === queryKind);
        if (entry === undefined || !isPaymentKind(queryKind)) throw new Error(SELECT_FROM_ACTIVITY);
        if (pending !== null && !samePayment(pending, entry)) throw new Error(ANOTHER_NEEDS_VERIFICATION);
        writePending(entry);
        current = entry;
      }
      setForeground(current);
      if (current !== null) setStatusText(MUST_CHECK_TEXT);
    } catch (error) {
      setStatusText(messageOf(error, UNABLE_TO_VERIFY));
    }
  }, [walletId, queryPayment, queryKind, recoveryOnly, setForeground]);

  const runSubmission = useCallback(
    async (signed: SignedSend, figures: ReviewedFigures, lockedSinceSigning: () => boolean, assertGuard: () => void): Promise<SubmissionOutcome | null> => {
      if (recoveryOnly || submittingRef.current || walletId === null) return null;
      submittingRef.current = true;
      setSubmitting(true);
      setLoading(true);
      const started = Date.now();
      signedRef.current = { signed, figures };
      const deps: SubmissionDeps = {
        post: async (path, body) => {
          assertGuard();
          const reply = await postWithSession(signed.context.session, path, body);
          assertGuard();
          return reply;
        },
        read: (path) => readForWallet(signed.context.session.walletId, path, ACTIVE_WALLET_CHANGED),
        assertGuard,
        lockedSinceSigning,
        nativeStatus: null,
        writePending: (identity) => {
          writePending(identity);
          keepSignedPayment(identity, { signed, figures });
        },
        acceptAndMove: (identity, answer) => acceptAndMove(identity, answer),
        removePending: (identity) => void removePending(identity),
        setForeground,
        isForeground: (identity) => samePayment(foregroundRef.current, identity),
        setStatusText,
        onTrackedApproval: setTrackedApproval,
        refreshWallet,
        sleep,
        texts: {
          notSubmitted: txText(locale, "txNotSubmitted"),
          routingPrepareFailed: txText(locale, "txRoutingPrepareFailed"),
          routingSettlementPending: txText(locale, "txRoutingSettlementPending"),
        },
      };
      if (isNativeDesktop()) deps.nativeStatus = () => nativeWallet.status();
      try {
        const outcome = await submitPayment(signed, figures, deps);
        if (outcome.kind === "receipt") {
          setSuccessReceipt(outcome.receipt);
          setForeground(null);
          setStatusText("");
          setResumeMode(false);
          freshPayment();
        } else if (outcome.kind === "pendingRoute") {
          setRouteRecord(outcome.record);
          // a resumed route that is now on its way shows as the pending route, not as its preview
          setResumeMode(false);
          signedRef.current = null;
        } else if (outcome.kind === "continuation") {
          setRouteRecord(outcome.record);
          setResumeMode(true);
          signedRef.current = null;
        }
        return outcome;
      } catch (error) {
        if (error instanceof UnverifiedSubmissionError) {
          setResumeMode(false);
          setStatusText(error.message);
          return null;
        }
        throw error;
      } finally {
        const rest = LOADING_MIN_MS - (Date.now() - started);
        if (rest > 0) await sleep(rest);
        setLoading(false);
        submittingRef.current = false;
        setSubmitting(false);
      }
    },
    [recoveryOnly, walletId, setForeground, refreshWallet, locale, freshPayment],
  );

  const checkOriginal = useCallback(async () => {
    const identity = foregroundRef.current;
    if (identity === null || checking || submittingRef.current) return;
    setChecking(true);
    try {
      const answer = await readForWallet(identity.walletId, statusPath(identity), CHECK_OTHER_WALLET);
      if (!samePayment(foregroundRef.current, identity)) return;
      const check = statusCheck(identity, answer);
      if (check.verified) {
        const receipt = identity.kind === "balanceRoute" && answer.state === "COMPLETED" && answer.direction === "MAINNET_TO_PRIVATE" ? completedRouteReceipt(answer, identity) : null;
        const broadcast = identity.kind === "balanceRoute" ? broadcastRouteReceipt(identity, answer, identity.walletId) : null;
        acceptAndMove(identity, answer);
        setForeground(null);
        setStatusText("");
        setRouteRecord(null);
        setTrackedApproval(null);
        freshPayment();
        const confirmedBroadcast = broadcast !== null && broadcast.confirmed ? broadcast : null;
        setBroadcastReceipt(confirmedBroadcast);
        refreshWallet();
        if (receipt !== null) setSuccessReceipt(receipt);
        else if (confirmedBroadcast === null) {
          toast({ title: "Original payment closed", description: `Status: ${check.state}. Check Activity for the original operation.` });
        }
        return;
      }
      if (identity.kind === "balanceRoute") {
        setRouteRecord(answer);
        setStatusText(check.message);
        return;
      }
      // the signed payment of this page, or the one kept for this record across a lock or a visit elsewhere
      const kept = signedRef.current ?? keptSignedPayment(identity);
      if (kept !== null && !recoveryOnly) {
        const retry = withSession(kept, await getDesktopSession());
        if (!samePayment(foregroundRef.current, identity)) return;
        setStatusText(RETRYING_TEXT);
        setChecking(false);
        // the same signed payment under the same identity, guarded like the first submission
        const generation = lockGenerationRef.current;
        const guard = new NormalPaymentGuard(
          () => mountedRef.current && lockGenerationRef.current === generation && (!isNativeDesktop() || isNormalAccessCurrent()),
        );
        await runSubmission(retry.signed, retry.figures, () => lockGenerationRef.current !== generation, () => guard.assert());
        return;
      }
      setStatusText(
        `Original status: ${check.state}. No replacement has been submitted. After restart or vault lock, keep this operation reference for safe recovery: ${identity.operationId}.`,
      );
    } catch (error) {
      setStatusText(messageOf(error, CHECK_FAILED));
    } finally {
      setChecking(false);
    }
  }, [checking, recoveryOnly, isNormalAccessCurrent, setForeground, freshPayment, refreshWallet, runSubmission]);

  const resetForAnother = useCallback(
    async (target: "/send" | "/activity" = "/send", presentation?: PresentationReset) => {
      if (recoveryOnly || resetting || submittingRef.current) return;
      if (presentation !== undefined && (authorizationFlags.current.authorizing || authorizationFlags.current.dialogOpen)) return;
      setResetting(true);
      try {
        guard.assert();
        const identity = foregroundRef.current;
        if (presentation !== undefined) {
          if (walletRef.current !== presentation.walletId || !stillLeaves(presentation)) throw new Error(PRESENTATION_CHANGED);
          if (identity !== null) leaveByPresentation(identity, presentation.record);
        } else if (identity !== null) {
          const answer = await readForWallet(identity.walletId, statusPath(identity), ACTIVE_WALLET_CHANGED);
          guard.assert();
          if (!samePayment(foregroundRef.current, identity)) throw new Error(FOREGROUND_CHANGED);
          acceptAndMove(identity, answer);
        }
        setForeground(null);
        setTrackedApproval(null);
        setRouteRecord(null);
        setSuccessReceipt(null);
        setBroadcastReceipt(null);
        setStatusText("");
        setResumeMode(false);
        freshPayment();
        navigate(target);
        refreshWallet();
      } catch (error) {
        const text = messageOf(error, UNABLE_TO_VERIFY);
        setStatusText(text);
        toast({ title: "Original payment retained", description: text, variant: "destructive" });
      } finally {
        setResetting(false);
      }
    },
    [recoveryOnly, resetting, guard, setForeground, freshPayment, navigate, refreshWallet],
  );

  const adoptForeground = useCallback(
    (identity: PaymentIdentity, text: string) => {
      try {
        writePending(identity);
      } catch {
        // the record of another payment stays; the status text still tells the user to check
      }
      setForeground(identity);
      setResumeMode(false);
      setStatusText(text);
    },
    [setForeground],
  );

  const closeCancelledRoute = useCallback(
    (route: ServiceRecord, sessionWalletId: string) => {
      const id = routeIdentity(route);
      if (route.state !== "CANCELLED" || id === undefined || walletId === null || sessionWalletId !== walletId) throw new Error(ROUTE_STILL_PENDING);
      const identity: PaymentIdentity = { walletId, kind: "balanceRoute", operationId: id };
      const pending = readPending(walletId);
      const current = foregroundRef.current;
      if ((pending !== null && !samePayment(pending, identity)) || (current !== null && !samePayment(current, identity))) {
        throw new Error(ROUTE_STILL_PENDING);
      }
      if (pending !== null) {
        if (!statusCheck(identity, route).verified || !removePending(identity)) throw new Error(ROUTE_STILL_PENDING);
      }
      setForeground(null);
      setStatusText("");
      setRouteRecord(null);
      setResumeMode(false);
      freshPayment();
    },
    [walletId, setForeground, freshPayment],
  );

  const cancelOriginalRoute = useCallback(async () => {
    const identity = foregroundRef.current;
    if (identity === null || identity.kind !== "balanceRoute") return;
    try {
      const id = encodeURIComponent(identity.operationId);
      await readWithDesktopSession(async (session) => {
        if (session.walletId !== identity.walletId) throw new Error(CHECK_OTHER_WALLET);
        await postWithSession(session, `/api/balance-routing/${id}/cancel`, {});
        const route = await getWithSession(session, `/api/balance-routing/${id}`);
        if (route.state !== "CANCELLED") throw new Error(CANCELLATION_UNCONFIRMED);
        closeCancelledRoute(route, session.walletId);
      });
      refreshWallet();
    } catch (error) {
      toast({ title: "Original payment remains pending", description: messageOf(error, "Check the original payment before retrying."), variant: "destructive" });
    }
  }, [closeCancelledRoute, refreshWallet]);

  const registerLock = useCallback(() => {
    lockGenerationRef.current += 1;
    setLockGeneration(lockGenerationRef.current);
  }, []);

  const reportAuthorization = useCallback((flags: Partial<AuthorizationFlags>) => {
    authorizationFlags.current = { ...authorizationFlags.current, ...flags };
  }, []);

  const monitorPort = useMonitorPort({
    walletId: () => walletRef.current,
    sessionIdentity: () => (isNativeDesktop() ? getWalletSessionIdentitySnapshot() : walletRef.current),
    recoveryOnly: () => recoveryOnly,
    query: () => ({ payment: queryPayment, kind: queryKind }),
    foreground: () => foregroundRef.current,
    routeRecord: () => routeRecord,
    successReceipt: () => successReceipt,
    broadcastReceipt: () => broadcastReceipt,
    trackedApproval: () => trackedApproval,
    submitting: () => submittingRef.current,
    checking: () => checking,
    resetting: () => resetting,
    // a signed payment kept for "Check original payment" of its pending record still counts as signed
    authorization: () =>
      signedRef.current !== null && foregroundRef.current !== null ? { ...authorizationFlags.current, signed: true } : authorizationFlags.current,
    assertGuard: () => guard.assert(),
    nativeState: () => (isNativeDesktop() ? nativeWallet.status().then((status) => status.state) : null),
    setForeground,
    setStatusText,
    setRouteRecord,
    setSuccessReceipt,
    setBroadcastReceipt,
    setTrackedApproval,
    setFirstCheckLoading,
    setOpenedOriginal: setOpened,
    setOpenedAnswer,
    freshPayment,
    refreshWallet,
    resetWithPresentation: (record, watched, forWallet) => resetForAnother("/send", { record, watched, walletId: forWallet }),
    read: readJsonForWallet,
  });

  const onFreshPayment = useCallback((listener: () => void) => {
    freshListeners.current.add(listener);
    return () => void freshListeners.current.delete(listener);
  }, []);

  const requestResume = useCallback(() => {
    for (const listener of [...resumeListeners.current]) listener();
  }, []);
  const onResumeRequest = useCallback((listener: () => void) => {
    resumeListeners.current.add(listener);
    return () => void resumeListeners.current.delete(listener);
  }, []);

  const value = useMemo<SendPaymentValue>(
    () => ({
      walletId,
      recoveryOnly,
      foreground,
      statusText,
      routeRecord,
      successReceipt: successReceipt ?? opened.receipt,
      broadcastReceipt,
      checking,
      resetting,
      submitting,
      loading: loading || firstCheckLoading || opened.loading,
      resumeMode,
      setResumeMode,
      lockGeneration,
      registerLock,
      isNormalAccessCurrent,
      submit: runSubmission,
      checkOriginal,
      resetForAnother,
      showReceipt: setSuccessReceipt,
      adoptForeground,
      cancelOriginalRoute,
      closeCancelledRoute,
      onFreshPayment,
      requestResume,
      onResumeRequest,
      refreshWallet,
      reportAuthorization,
      trackedApproval,
      setTrackedApproval,
    }),
    [
      walletId, recoveryOnly, foreground, statusText, routeRecord, successReceipt, broadcastReceipt, checking, resetting, submitting,
      loading, resumeMode, lockGeneration, registerLock, isNormalAccessCurrent, runSubmission, checkOriginal, resetForAnother,
      adoptForeground, cancelOriginalRoute, closeCancelledRoute, onFreshPayment, requestResume, onResumeRequest, refreshWallet, reportAuthorization, trackedApproval, opened,
      firstCheckLoading,
    ],
  );
  return (
    <SendPaymentContext.Provider value={value}>
      {children}
      <SendMonitors
        port={monitorPort}
        view={{ walletId, recoveryOnly, queryPayment, queryKind, foreground, routeRecord, trackedApproval, submitting, openedAnswer }}
      />
    </SendPaymentContext.Provider>
  );
}

function stillLeaves({ watched, record }: PresentationReset): boolean {
  try {
    return mayLeaveSend(watched, record);
  } catch {
    return false;
  }
}
