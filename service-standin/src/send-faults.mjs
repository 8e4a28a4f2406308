// @ts-check
// Faults a test can ask of the send endpoints: the next send request answers a given service
// error, or the next route quote is stale (quoted under an earlier fee policy version).

import { checkBody, refuse, text } from "./checks.mjs";

/** @type {WeakMap<object, { code: string, message: string, status: number }>} */
const sendErrors = new WeakMap();
/** @type {WeakSet<object>} */
const staleQuotes = new WeakSet();

const STALE_POLICY_VERSION = "2";

/**
 * The routes with the faults applied: a pending send error refuses the request before its
 * handler runs; a pending stale quote rewrites the policy version of the next route quote.
 * @param {Array<import("./app.mjs").Route>} routes
 * @returns {Array<import("./app.mjs").Route>}
 */
export function withSendFaults(routes) {
  return routes.map((route) => ({
    ...route,
    handler: async (context) => {
      const error = sendErrors.get(context.state);
      if (error !== undefined) {
        sendErrors.delete(context.state);
        refuse(error.status, error.code, error.message);
      }
      const reply = await route.handler(context);
      if (route.path === "/api/balance-routing/preview" && staleQuotes.has(context.state)) {
        staleQuotes.delete(context.state);
        return { .../** @type {Record<string, unknown>} */ (reply), policyVersion: STALE_POLICY_VERSION };
      }
      return reply;
    },
  }));
}

/** @type {import("./app.mjs").Handler} */
function sendError({ state, body }) {
  const b = checkBody(body, { code: text(1, 80), message: text(1, 300) }, { status: (v) => typeof v === "number" && Number.isInteger(v) && v >= 400 && v <= 599 });
  sendErrors.set(state, { code: b.code, message: b.message, status: b.status ?? 409 });
  return { code: b.code };
}

/** @type {import("./app.mjs").Handler} */
function staleQuote({ state, body }) {
  checkBody(body ?? {}, {});
  staleQuotes.add(state);
  return { stale: true };
}

/** @type {Array<import("./app.mjs").Route>} */
export const sendFaultControlRoutes = [
  { method: "POST", path: "/standin/control/send-error", auth: "control", handler: sendError },
  { method: "POST", path: "/standin/control/stale-quote", auth: "control", handler: staleQuote },
];
