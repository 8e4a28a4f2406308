// The Send page's monitors, mounted once inside its payment provider: the route monitor, the
// presentation monitor, the first check of a client-signed original, an original reopened from
// Activity, the tracked approval, and the move to the history when the page goes away.

import { useEffect, useRef } from "react";
import { useSingleFlightInterval } from "../../../../lib/use-single-flight-interval";
import { acceptAndMove } from "../acceptance";
import { readPending } from "../payment-records";
import type { PaymentIdentity } from "../payment-identity";
import type { ServiceRecord } from "../payment-service";
import { pendingRouteCard } from "../route-receipts";
import { firstCheckCandidate, runFirstOriginalCheck } from "./first-original-check";
import type { SendMonitorPort } from "./monitor-port";
import { OPENED_ORIGINAL_MS, openedOriginal, runOpenedOriginal } from "./opened-original";
import { PRESENTATION_MONITOR_MS, runPresentationMonitor } from "./presentation-monitor";
import { ROUTE_MONITOR_MS, runRouteMonitor } from "./route-monitor";
import { isTracked, runTrackedApproval, TRACKED_APPROVAL_MS } from "./tracked-approval";

/** What the page rendered; the monitors start, stop and restart on these. */
export interface MonitorView {
  walletId: string | null;
  recoveryOnly: boolean;
  queryPayment: string | null;
  queryKind: string | null;
  foreground: PaymentIdentity | null;
  routeRecord: ServiceRecord | null;
  trackedApproval: ServiceRecord | null;
  submitting: boolean;
  openedAnswer: { identity: PaymentIdentity; answer: ServiceRecord } | null;
}

function useFirstOriginalCheck(port: SendMonitorPort, view: MonitorView): void {
  const { walletId, queryPayment, queryKind, recoveryOnly } = view;
  useEffect(() => {
    if (walletId === null) return;
    let pending: PaymentIdentity | null;
    try {
      pending = readPending(walletId);
    } catch {
      return;
    }
    const candidate = firstCheckCandidate(port, pending);
    if (candidate === null) return;
    let current = true;
    void runFirstOriginalCheck(port, candidate, () => current);
    return () => {
      current = false;
      port.setFirstCheckLoading(false);
    };
  }, [port, walletId, queryPayment, queryKind, recoveryOnly]);
}

function useOpenedOriginal(port: SendMonitorPort, view: MonitorView): void {
  const identity = openedOriginal(port);
  const key = identity === null ? "" : `${identity.walletId}:${identity.operationId}`;
  const enabled = identity !== null && !view.submitting;
  useEffect(() => {
    if (key === "") return;
    port.setOpenedOriginal({ loading: true, receipt: null });
    return () => {
      port.setOpenedOriginal({ loading: false, receipt: null });
      port.setOpenedAnswer(null);
    };
  }, [port, key]);
  useSingleFlightInterval((isCurrent) => (identity === null ? Promise.resolve() : runOpenedOriginal(port, identity, isCurrent)), OPENED_ORIGINAL_MS, enabled, key);
}

/** Leaving the page moves the payment whose fresh answer the page holds to the history (silently). */
function useLeaveSendPage(port: SendMonitorPort, view: MonitorView): void {
  const cached = useRef<{ identity: PaymentIdentity; answer: ServiceRecord } | null>(null);
  const route = view.foreground !== null && view.foreground.kind === "balanceRoute" ? view.foreground : null;
  cached.current =
    route !== null && view.routeRecord !== null && pendingRouteCard(view.routeRecord, route) !== null
      ? { identity: route, answer: view.routeRecord }
      : view.openedAnswer;
  useEffect(
    () => () => {
      const entry = cached.current;
      if (entry === null || port.submitting()) return;
      try {
        acceptAndMove(entry.identity, entry.answer);
      } catch {
        // it stays pending; the next visit shows it again
      }
    },
    [port],
  );
}

export function SendMonitors({ port, view }: { port: SendMonitorPort; view: MonitorView }) {
  const wallet = view.walletId ?? "";
  useSingleFlightInterval((isCurrent) => runRouteMonitor(port, isCurrent), ROUTE_MONITOR_MS, view.walletId !== null, wallet);
  useSingleFlightInterval(
    (isCurrent) => runPresentationMonitor(port, isCurrent),
    PRESENTATION_MONITOR_MS,
    view.walletId !== null && !view.recoveryOnly,
    wallet,
  );
  useFirstOriginalCheck(port, view);
  useOpenedOriginal(port, view);
  const tracked = view.trackedApproval;
  useSingleFlightInterval((isCurrent) => runTrackedApproval(port, isCurrent), TRACKED_APPROVAL_MS, isTracked(tracked), `${wallet}:${String(tracked?.approvalId)}`, {
    immediate: false,
  });
  useLeaveSendPage(port, view);
  return null;
}
