// @ts-check
// The control endpoint that changes stored preferences as another device would.

import assert from "node:assert/strict";
import { it } from "node:test";
import { Refusal } from "../src/checks.mjs";
import { preferenceControlRoutes } from "../src/preference-control-routes.mjs";
import { createState } from "../src/state.mjs";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
const OTHER = "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";

it("changes the named wallet's stored members within their value sets", () => {
  const state = createState();
  for (const walletId of [WALLET, OTHER]) state.wallets.set(walletId, /** @type {any} */ ({ walletId, preferences: { theme: "dark", preferredFiat: "USD" } }));
  const handler = /** @type {import("../src/app.mjs").Route} */ (preferenceControlRoutes[0]).handler;
  /** @param {unknown} body */
  const set = (body) => handler({ state, body, session: null, query: new URLSearchParams(), keys: /** @type {any} */ (null), now: 0 });
  set({ walletId: WALLET, theme: "light", language: "ar", notificationsEnabled: true });
  assert.deepEqual(state.wallets.get(WALLET)?.preferences, { theme: "light", preferredFiat: "USD", language: "ar", notificationsEnabled: true });
  assert.deepEqual(state.wallets.get(OTHER)?.preferences, { theme: "dark", preferredFiat: "USD" });
  set({ autoLock: "30m" });
  assert.equal(state.wallets.get(OTHER)?.preferences.autoLock, "30m");
  for (const body of [{ theme: "sepia" }, { preferredFiat: "XXX" }, { colour: "red" }]) {
    assert.throws(() => set(body), (error) => error instanceof Refusal && error.status === 400);
  }
  assert.throws(() => set({ walletId: "0f8fad5b-d9cb-469f-a165-70867728950e", theme: "light" }), (error) => error instanceof Refusal && error.status === 404);
});
