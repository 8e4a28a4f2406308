// @ts-check
// The payment routes beside the quotes of send-routes.mjs: client-signed preparation, the
// cancellations, and the faults tests ask of them all.

import { noncustodialControlRoutes, noncustodialRoutes } from "./noncustodial-routes.mjs";
import { sendAuthorizationRoutes } from "./send-authorization-routes.mjs";
import { sendFaultControlRoutes } from "./send-faults.mjs";

/** @type {Array<import("./app.mjs").Route>} */
export const paymentRoutes = [...noncustodialRoutes, ...sendAuthorizationRoutes];

/** @type {Array<import("./app.mjs").Route>} */
export const paymentControlRoutes = [...noncustodialControlRoutes, ...sendFaultControlRoutes];
