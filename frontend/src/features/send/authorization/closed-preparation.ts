// A route the service closed while the wallet was still preparing it: accepted only when it is
// exactly the route this binding asked for, cancelled, never signed and never funded.

import { ApiRuntimeError, isRecord } from "../../../api/api-runtime";
import { isUuid } from "../pending/payment-identity";

/** The id of the closed route an error names, or null. */
export function closedPreparationId(error: unknown): string | null {
  if (!(error instanceof ApiRuntimeError) || error.code !== "SEND_PREPARATION_CLOSED") return null;
  const payload = error.details.payload;
  const closed = isRecord(payload) ? payload.closedOperation : undefined;
  if (!isRecord(closed) || closed.state !== "CANCELLED" || !isUuid(closed.id)) return null;
  return closed.id;
}

const absent = (value: unknown) => value === undefined || value === null || value === "";

export function isClosedPreparation(route: Readonly<Record<string, unknown>>, id: string, binding: Readonly<Record<string, unknown>>): boolean {
  const stored = route.authorizationBinding;
  return (
    (route.id === id || route.routeId === id) &&
    route.state === "CANCELLED" &&
    route.direction === binding.routeDirection &&
    route.network === binding.network &&
    route.destination === binding.recipient &&
    route.amountSats === binding.amountSats &&
    route.serviceFeeSats === binding.serviceFeeSats &&
    route.minerFeeSats === binding.maxFeeSats &&
    route.totalDebitSats === binding.totalDebitSats &&
    route.signingAttempted !== true &&
    isRecord(stored) &&
    stored.prepareNonce === binding.prepareNonce &&
    stored.walletId === binding.walletId &&
    absent(route.fundingTxid) &&
    absent(route.reserveWithdrawalTxid)
  );
}
