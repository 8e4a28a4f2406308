// What a failed signing attempt leaves behind: a route it created is cancelled at the service, and
// when that cannot be confirmed the route is kept as the payment to check, never forgotten.

import { routeIdentity } from "../original-route-binding";
import type { RouteRecord } from "./payment-context";

export const PREPARATION_NOT_CLOSED = "The original preparation could not yet be closed. Check that operation before sending again.";

export interface ReleaseDeps {
  /** POST `/balance-routing/{id}/cancel` (unguarded: it must work after a lock). */
  cancel: (id: string) => Promise<unknown>;
  refreshWallet: () => void;
  /** The route becomes the pending record and the foreground payment, with this status text. */
  adopt: (id: string, statusText: string) => void;
}

export type Release = "nothing" | "cancelled" | "kept";

/** Cancels the route this attempt created, if any. */
export async function releaseFailedAttempt(created: RouteRecord | null, deps: ReleaseDeps): Promise<Release> {
  const id = created === null ? undefined : routeIdentity(created);
  if (id === undefined) return "nothing";
  try {
    await deps.cancel(id);
  } catch {
    deps.adopt(id, PREPARATION_NOT_CLOSED);
    return "kept";
  }
  deps.refreshWallet();
  return "cancelled";
}
