// @ts-check
// A control endpoint that changes a wallet's stored preferences the way another device would,
// without a session: tests use it to show what the page does with a stored value.

import { checkBody, refuse, uuid } from "./checks.mjs";
import { PREFERENCE_MEMBERS } from "./wallet-routes.mjs";

/** @type {import("./app.mjs").Handler} */
function setPreferences({ state, body }) {
  const b = checkBody(body, {}, { walletId: uuid, ...PREFERENCE_MEMBERS });
  const { walletId, ...changes } = b;
  const wallets = walletId === undefined ? [...state.wallets.values()] : [state.wallets.get(walletId)];
  if (wallets.some((wallet) => wallet === undefined)) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
  for (const wallet of wallets) {
    const target = /** @type {import("./state.mjs").Wallet} */ (wallet);
    target.preferences = { ...target.preferences, ...changes };
  }
  return { wallets: wallets.length, changes };
}

/** @type {Array<import("./app.mjs").Route>} */
export const preferenceControlRoutes = [
  { method: "POST", path: "/standin/control/preferences", auth: "control", handler: setPreferences },
];
