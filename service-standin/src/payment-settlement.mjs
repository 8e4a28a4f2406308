// @ts-check
// Settlement in the demo: a real service completes an accepted private transfer and sees a
// broadcast Bitcoin transaction confirm; the stand-in, which has no chain, does the same a fixed
// time after a payment's last step, checked on every request. Off unless the stand-in runs as the
// demo (`--demo`) or a test turns it on with the control endpoint `settlement`.

import { checkBody } from "./checks.mjs";
import { progressOf } from "./noncustodial-submission.mjs";
import { moveRoute, routesOf } from "./route-lifecycle-routes.mjs";

/** How long the demo's payments take to settle: about one regtest block. */
export const DEMO_SETTLE_AFTER_MS = 30_000;

/** A route's next state once its broadcast transaction confirms. @type {Record<string, (direction: string) => string>} */
const ROUTE_SETTLES = {
  FUNDING_BROADCAST: (direction) => (direction === "MIXED_TO_MAINNET" ? "BRIDGE_CONFIRMED" : "COMPLETED"),
  RESERVE_WITHDRAWAL_BROADCAST: () => "COMPLETED",
};

/**
 * Moves every payment whose last step is older than the settlement time to its settled state.
 * @param {import("./state.mjs").State} state @param {number} now
 */
export function settleDuePayments(state, now) {
  const after = state.demo.settleAfterMs;
  if (after === null) return;
  for (const transfer of state.transfers.values()) {
    if (transfer.status === "queued" && now - transfer.updatedAt >= after) {
      transfer.status = "completed";
      transfer.updatedAt = now;
    }
  }
  for (const step of progressOf(state).values()) {
    if ((step.state === "BROADCAST" || step.state === "BROADCASTING") && step.txid !== null && now - step.updatedAt >= after) {
      step.state = "CONFIRMED";
      step.updatedAt = now;
    }
  }
  for (const route of routesOf(state).values()) {
    const next = ROUTE_SETTLES[route.state];
    if (next !== undefined && now - route.updatedAt >= after) moveRoute(state, route, next(route.direction), now);
  }
}

/** @type {import("./app.mjs").Handler} */
function settlement({ state, body }) {
  const b = checkBody(body, { afterMs: (v) => v === null || (Number.isSafeInteger(v) && Number(v) >= 0 && Number(v) <= 86_400_000) });
  state.demo.settleAfterMs = /** @type {number | null} */ (b.afterMs);
  return { afterMs: state.demo.settleAfterMs };
}

/** @type {Array<import("./app.mjs").Route>} */
export const settlementControlRoutes = [{ method: "POST", path: "/standin/control/settlement", auth: "control", handler: settlement }];
