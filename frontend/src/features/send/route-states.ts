// Route operation states and the predicates that decide what the wallet may still do with a route.

export const ROUTE_STATES = [
  "CREATED",
  "AUTHORIZED",
  "RESERVED",
  "FUNDING_PREPARING",
  "FUNDING_PREPARED",
  "FUNDING_SIGNED",
  "FUNDING_BROADCAST",
  "FUNDING_CONFIRMING",
  "BRIDGE_CONFIRMED",
  "PRIVATE_CREDITED",
  "PRIVATE_TRANSFER_SUBMITTED",
  "RESERVE_WITHDRAWAL_PREPARED",
  "RESERVE_WITHDRAWAL_SIGNED",
  "RESERVE_WITHDRAWAL_BROADCAST",
  "COMPLETED",
  "FAILED",
  "CANCELLED",
  "FROZEN",
] as const;
export type RouteState = (typeof ROUTE_STATES)[number];

export interface RouteStateFields {
  direction?: unknown;
  state?: unknown;
  signingAttempted?: unknown;
  approvalState?: unknown;
  fundingTxid?: unknown;
  reserveWithdrawalTxid?: unknown;
}

const BEFORE_FUNDING_SIGNED = ["CREATED", "AUTHORIZED", "RESERVED", "FUNDING_PREPARING", "FUNDING_PREPARED"];
const FUNDED_DIRECTIONS = ["MAINNET_TO_PRIVATE", "MIXED_TO_MAINNET"];
const WITHDRAWING_DIRECTIONS = ["PRIVATE_TO_MAINNET", "MIXED_TO_MAINNET"];

const present = (value: unknown) => value !== undefined && value !== null && value !== "";

/** The wallet still has to sign something for the route, and may. */
export function isResumable(route: RouteStateFields): boolean {
  if (route.signingAttempted === true) return false;
  const direction = String(route.direction);
  const state = String(route.state);
  if (FUNDED_DIRECTIONS.includes(direction) && BEFORE_FUNDING_SIGNED.includes(state)) {
    return !present(route.approvalState) || route.approvalState === "ISSUED";
  }
  if (direction === "MIXED_TO_MAINNET" && state === "BRIDGE_CONFIRMED") return true;
  return WITHDRAWING_DIRECTIONS.includes(direction) && state === "RESERVE_WITHDRAWAL_PREPARED";
}

export function isCancellable(route: RouteStateFields): boolean {
  if (route.signingAttempted === true) return false;
  if (isResumable(route)) return true;
  if (route.direction === "MAINNET_TO_PRIVATE" && route.state === "PRIVATE_CREDITED") return true;
  return (
    route.direction === "PRIVATE_TO_MAINNET" &&
    route.state === "CREATED" &&
    !present(route.fundingTxid) &&
    !present(route.reserveWithdrawalTxid)
  );
}

/** The remaining signature is the reserve withdrawal's customer policy (else it is the funding approval). */
export function isContinuation(route: RouteStateFields): boolean {
  return route.direction !== "MAINNET_TO_PRIVATE" && (route.state === "BRIDGE_CONFIRMED" || route.state === "RESERVE_WITHDRAWAL_PREPARED");
}
