// @ts-check
// The activity list and its control endpoints, through the route handlers.

import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { activityControlRoutes, activityRoutes } from "../src/activity-routes.mjs";
import { Refusal } from "../src/checks.mjs";
import { createState, resetState } from "../src/state.mjs";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
const OTHER = "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";

/** @param {string} method @param {string} path */
function handler(method, path) {
  const route = [...activityRoutes, ...activityControlRoutes].find((r) => r.method === method && r.path === path);
  assert.ok(route, `${method} ${path}`);
  return route.handler;
}

function setUp() {
  const state = createState();
  for (const walletId of [WALLET, OTHER]) {
    state.wallets.set(walletId, /** @type {any} */ ({ walletId, preferences: {} }));
  }
  const session = /** @type {any} */ ({ walletId: WALLET, mfaComplete: true });
  /** @param {Record<string, string>} [params] */
  const list = (params = {}) =>
    /** @type {any} */ (handler("GET", "/api/activity")({ state, session, query: new URLSearchParams(params), body: undefined, keys: /** @type {any} */ (null), now: 0 }));
  /** @param {string} path @param {unknown} body */
  const control = (path, body) =>
    handler("POST", path)({ state, session: null, query: new URLSearchParams(), body, keys: /** @type {any} */ (null), now: Date.parse("2026-12-16T10:00:00Z") });
  return { state, list, control };
}

/** @param {() => unknown} action @param {number} status */
function refused(action, status) {
  assert.throws(action, (error) => error instanceof Refusal && error.status === status);
}

describe("activity", () => {
  it("lists a wallet's own events, newest first, with every member", () => {
    const { list, control } = setUp();
    assert.deepEqual(list(), { items: [], total: 0, page: 1 });
    control("/standin/control/activity", {
      walletId: WALLET, id: "e1", type: "received", direction: "incoming", status: "pending", amountSats: "2500",
      createdAt: "2026-12-16T09:00:00Z", title: "Received", description: "0.000025 BTC",
    });
    control("/standin/control/activity", { walletId: OTHER, id: "x", type: "sent", status: "completed", title: "", description: "" });
    control("/standin/control/activity", { walletId: WALLET, id: "e2", type: "security", status: "secured", title: "Signed in", description: "" });
    const page = list({ pageSize: "25" });
    assert.equal(page.total, 2);
    assert.deepEqual(page.items.map((/** @type {any} */ e) => e.id), ["e2", "e1"]);
    assert.deepEqual(page.items[1], {
      id: "e1", type: "received", direction: "incoming", status: "pending", amountSats: "2500",
      createdAt: "2026-12-16T09:00:00Z", title: "Received", description: "0.000025 BTC",
    });
    assert.equal(page.items[0].createdAt, "2026-12-16T10:00:00.000Z");
  });

  it("sorts by amount and pages", () => {
    const { list, control } = setUp();
    for (const [id, amountSats] of [["a", "10"], ["b", "300"], ["c", "-20"]]) {
      control("/standin/control/activity", { walletId: WALLET, id, type: "sent", status: "completed", amountSats, title: id, description: "" });
    }
    assert.deepEqual(list({ sort: "highest" }).items.map((/** @type {any} */ e) => e.id), ["b", "a", "c"]);
    assert.deepEqual(list({ sort: "lowest" }).items.map((/** @type {any} */ e) => e.id), ["c", "a", "b"]);
    assert.deepEqual(list({ page: "2", pageSize: "25" }), { items: [], total: 3, page: 2 });
  });

  it("changes an event's status", () => {
    const { list, control } = setUp();
    control("/standin/control/activity", { walletId: WALLET, id: "e1", type: "sent", status: "pending", title: "", description: "" });
    assert.deepEqual(control("/standin/control/activity/status", { walletId: WALLET, id: "e1", status: "failed" }), {
      id: "e1", status: "failed", changed: 1,
    });
    assert.equal(list().items[0].status, "failed");
    refused(() => control("/standin/control/activity/status", { id: "nope", status: "failed" }), 404);
  });

  it("adds to every wallet without a wallet id, and forgets everything on a reset", () => {
    const { state, list, control } = setUp();
    assert.equal(/** @type {any} */ (control("/standin/control/activity", { id: "all", type: "update", status: "completed", title: "", description: "" })).wallets, 2);
    assert.equal(list().total, 1);
    resetState(state);
    state.wallets.set(WALLET, /** @type {any} */ ({ walletId: WALLET, preferences: {} }));
    assert.equal(list().total, 0);
  });

  it("refuses bad queries and bad events", () => {
    const { list, control } = setUp();
    /** @type {Array<Record<string, string>>} */
    const bad = [{ pageSize: "10" }, { sort: "random" }, { page: "0" }];
    for (const params of bad) refused(() => list(params), 400);
    const event = { walletId: WALLET, id: "e1", type: "sent", status: "pending", title: "", description: "" };
    control("/standin/control/activity", event);
    refused(() => control("/standin/control/activity", event), 409);
    refused(() => control("/standin/control/activity", { ...event, id: "e2", type: "gift" }), 400);
    refused(() => control("/standin/control/activity", { ...event, id: "e2", status: "lost" }), 400);
    refused(() => control("/standin/control/activity", { ...event, id: "e2", amountSats: "1.5" }), 400);
    refused(() => control("/standin/control/activity", { ...event, id: "e2", walletId: "0f8fad5b-d9cb-469f-a165-70867728950e" }), 404);
  });
});
