// The badge text of an outstanding payment's state: a key of the transaction or route-text table,
// or the state itself when neither names it.

export type StateLabel =
  | { table: "tx"; key: "txStatusBroadcast" | "txStatusNotSent" | "txStatusAuthorised" | "txStatusProcessing" | "txStatusAwaitingSignature" | "txStatusSigned" | "txStatusAwaitingBitcoinConfirmation" | "txStatusQueued" | "txStatusFailed" | "txStatusExpired" | "txStatusConflicted" | "txStatusRejected" | "txStatusCancelled" }
  | { table: "progress"; key: "unavailable" | "fundingConfirmed" | "frozen" | "notFound" }
  | { table: "none"; text: string };

const TX: Readonly<Record<string, Extract<StateLabel, { table: "tx" }>["key"]>> = {
  BROADCAST: "txStatusBroadcast",
  BROADCASTING: "txStatusBroadcast",
  CREATED: "txStatusNotSent",
  ISSUED: "txStatusAuthorised",
  RESERVED: "txStatusAuthorised",
  AUTHORIZED: "txStatusAuthorised",
  FUNDING_PREPARING: "txStatusProcessing",
  PRIVATE_CREDITED: "txStatusProcessing",
  PRIVATE_TRANSFER_SUBMITTED: "txStatusProcessing",
  FUNDING_PREPARED: "txStatusAwaitingSignature",
  RESERVE_WITHDRAWAL_PREPARED: "txStatusAwaitingSignature",
  FUNDING_SIGNED: "txStatusSigned",
  RESERVE_WITHDRAWAL_SIGNED: "txStatusSigned",
  SIGNED: "txStatusSigned",
  FUNDING_BROADCAST: "txStatusBroadcast",
  RESERVE_WITHDRAWAL_BROADCAST: "txStatusBroadcast",
  FUNDING_CONFIRMING: "txStatusAwaitingBitcoinConfirmation",
  queued: "txStatusQueued",
  FAILED: "txStatusFailed",
  failed: "txStatusFailed",
  EXPIRED: "txStatusExpired",
  CONFLICTED: "txStatusConflicted",
  REJECTED: "txStatusRejected",
  CANCELLED: "txStatusCancelled",
};

export const STATUS_UNAVAILABLE_STATE = "Status unavailable — check original payment";

export function paymentStateLabel(state: string): StateLabel {
  if (state === STATUS_UNAVAILABLE_STATE) return { table: "progress", key: "unavailable" };
  if (state === "BRIDGE_CONFIRMED") return { table: "progress", key: "fundingConfirmed" };
  if (state === "FROZEN") return { table: "progress", key: "frozen" };
  if (state === "not_found") return { table: "progress", key: "notFound" };
  const key = Object.hasOwn(TX, state) ? TX[state] : undefined;
  return key === undefined ? { table: "none", text: state } : { table: "tx", key };
}
