// The route monitor: every 5 seconds (and at once) while the Send page shows, it re-reads the
// pending route, or without a pending payment the wallet's active route, and decides whether the
// route closes, leaves the Send screen, or is (or becomes) the payment the screen protects.

import { routeIdentity } from "../../original-route-binding";
import { acceptAndMove, IDENTITY_CHANGED } from "../acceptance";
import { readHistory, readPending, writePending } from "../payment-records";
import { presentationPath, samePayment, statusPath, type PaymentIdentity } from "../payment-identity";
import type { ServiceRecord } from "../payment-service";
import { leaveByPresentation, mayLeaveSend } from "../presentation-policy";
import { broadcastRouteReceipt, completedRouteReceipt } from "../route-receipts";
import { statusCheck } from "../status-check";
import type { SendMonitorPort } from "./monitor-port";
import { takeSnapshot, unchangedSince } from "./run-snapshot";
import { asRecord, messageOf } from "./wallet-read";

export const ROUTE_MONITOR_MS = 5_000;
export const ACTIVE_ROUTE_PATH = "/api/balance-routing/active?direction=JOINT_FUNDING";
export const ROUTE_OTHER_WALLET = "Original payment belongs to another wallet.";
export const EXISTING_PAYMENT_PENDING = "An existing payment is pending. Check or resume that original payment before sending again.";
export const ROUTE_CHECK_FAILED = "Unable to check the original payment.";

function standsAside(port: SendMonitorPort): boolean {
  const flags = port.authorization();
  return port.submitting() || flags.staged || flags.signed;
}

/** One run of the route monitor. */
export async function runRouteMonitor(port: SendMonitorPort, isCurrent: () => boolean): Promise<void> {
  const walletId = port.walletId();
  if (walletId === null || standsAside(port)) return;
  try {
    await checkRoute(port, walletId, isCurrent);
  } catch (error) {
    if (!isCurrent() || port.walletId() !== walletId) return;
    if (port.foreground()?.kind === "balanceRoute") port.setStatusText(messageOf(error, ROUTE_CHECK_FAILED));
  }
}

async function checkRoute(port: SendMonitorPort, walletId: string, isCurrent: () => boolean): Promise<void> {
  const snapshot = takeSnapshot(port);
  const pending = readPending(walletId);
  if (pending !== null && pending.kind !== "balanceRoute") return;
  const answer =
    pending !== null
      ? await port.read(walletId, statusPath(pending), ROUTE_OTHER_WALLET)
      : await port.read(walletId, ACTIVE_ROUTE_PATH, ROUTE_OTHER_WALLET);
  const dropped = () => !unchangedSince(port, snapshot, isCurrent) || standsAside(port);
  if (dropped()) return;
  const route = asRecord(answer);
  if (answer !== null && route === null) throw new Error("The service answered with an unexpected reply.");
  const id = route === null ? undefined : routeIdentity(route);
  if (route !== null && (id === undefined || (pending !== null && id !== pending.operationId))) throw new Error(IDENTITY_CHANGED);

  if (route === null || route.state === "COMPLETED" || route.state === "CANCELLED") {
    if (route !== null && pending !== null && samePayment(port.foreground(), pending)) closeRoute(port, walletId, pending, route);
    port.setRouteRecord(null);
    return;
  }
  const identity: PaymentIdentity = { walletId, kind: "balanceRoute", operationId: id! };
  if (pending === null && !port.recoveryOnly()) {
    if (readHistory(walletId).some((entry) => samePayment(entry, identity))) {
      port.setRouteRecord(null);
      return;
    }
    const presentation = await readPresentation(port, identity);
    if (dropped()) return;
    if (presentation !== null) {
      writePending(identity);
      leaveByPresentation(identity, presentation);
      port.setRouteRecord(null);
      return;
    }
  }
  port.setRouteRecord(route);
  // a refusal shown while the page could not open on the pending route stays on screen
  if (pending === null || samePayment(port.foreground(), pending)) port.setStatusText("");
  if (pending === null) {
    writePending(identity);
    port.setForeground(identity);
    port.setStatusText(EXISTING_PAYMENT_PENDING);
  }
}

/** The presentation record when it lets the route leave the Send screen; null when the route stays
 * (a failed read or a record that does not add up keeps it, as every check here fails closed). */
async function readPresentation(port: SendMonitorPort, identity: PaymentIdentity): Promise<ServiceRecord | null> {
  try {
    const record = asRecord(await port.read(identity.walletId, presentationPath(identity), ROUTE_OTHER_WALLET, { cache: "no-store" }));
    return record !== null && mayLeaveSend(identity, record) ? record : null;
  } catch {
    return null;
  }
}

/** A completed or cancelled foreground route: receipts, the move to the history, the close. */
function closeRoute(port: SendMonitorPort, walletId: string, pending: PaymentIdentity, route: ServiceRecord): void {
  const completed = route.state === "COMPLETED" && route.direction === "MAINNET_TO_PRIVATE" ? completedRouteReceipt(route, pending) : null;
  const broadcast = broadcastRouteReceipt(pending, route, walletId);
  acceptAndMove(pending, route);
  if (!statusCheck(pending, route).verified) return;
  if (completed !== null) port.setSuccessReceipt(completed);
  else if (broadcast !== null && broadcast.confirmed) port.setBroadcastReceipt(broadcast);
  port.setForeground(null);
  port.setStatusText("");
}
