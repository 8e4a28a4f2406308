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

  it("filters by every member and pages the matches", () => {
    const { list, control } = setUp();
    /** @type {Array<Record<string, string>>} */
    const events = [
      { id: "a", type: "sent", direction: "outgoing", transactionType: "private", status: "completed", amountSats: "-2500",
        createdAt: "2026-03-01T08:00:00.000Z", title: "To Bob", description: "Recipient: velmo1bob", address: "velmo1bob" },
      { id: "b", type: "received", direction: "incoming", transactionType: "external-bitcoin", status: "confirmed", amountSats: "10000000",
        createdAt: "2026-03-02T23:59:59.999Z", title: "Regtest deposit", description: `TXID ${"ab".repeat(32)}` },
      { id: "c", type: "sent", direction: "outgoing", transactionType: "external-bitcoin", status: "failed", amountSats: "-7",
        createdAt: "2026-03-03T00:00:00.000Z", title: "External Bitcoin Send", description: "" },
    ];
    for (const event of events) control("/standin/control/activity", { walletId: WALLET, ...event });
    /** @param {Record<string, string>} params */
    const ids = (params) => list(params).items.map((/** @type {any} */ e) => e.id);
    /** @type {Array<[Record<string, string>, string[]]>} */
    const cases = [
      [{ search: "BOB" }, ["a"]],
      [{ search: "deposit" }, ["b"]],
      [{ walletSearch: "velmo1b" }, ["a"]],
      [{ transactionSearch: "abab" }, ["b"]],
      [{ from: "2026-03-02T00:00:00.000Z", to: "2026-03-02T23:59:59.999999Z" }, ["b"]],
      [{ from: "2026-03-02T00:00:00.000Z" }, ["c", "b"]],
      [{ to: "2026-03-01T23:59:59.999999Z" }, ["a"]],
      [{ amountSats: "2500" }, ["a"]],
      [{ minAmountSats: "2500" }, ["b", "a"]],
      [{ maxAmountSats: "2500" }, ["c", "a"]],
      [{ minAmountSats: "8", maxAmountSats: "2500" }, ["a"]],
      [{ type: "private" }, ["a"]],
      [{ type: "external-bitcoin" }, ["c", "b"]],
      [{ type: "incoming" }, ["b"]],
      [{ type: "outgoing" }, ["c", "a"]],
      [{ status: "failed" }, ["c"]],
      [{ status: "queued" }, []],
      [{ type: "outgoing", sort: "oldest" }, ["a", "c"]],
    ];
    for (const [params, expected] of cases) assert.deepEqual(ids(params), expected, JSON.stringify(params));
    assert.deepEqual(list({ type: "outgoing", pageSize: "25", page: "1" }).total, 2);
    /** @type {Array<Record<string, string>>} */
    const bad = [
      { from: "yesterday" }, { amountSats: "-1" }, { minAmountSats: "1.5" }, { type: "gift" }, { status: "lost" },
      { search: "x".repeat(201) }, { pageSize: "5" }, { pageSize: "0" },
    ];
    for (const params of bad) refused(() => list(params), 400);
  });

  it("serves every order and filter page by page as one sort of the whole history would", () => {
    const { list, control } = setUp();
    // Single events in shuffled times, with repeated times and amounts, around a bulk history.
    /** @type {Array<Record<string, string>>} */
    const added = [];
    for (let i = 0; i < 60; i += 1) {
      const minute = (i * 37) % 23;
      const event = {
        walletId: WALLET, id: `single-${i}`, type: i % 3 === 0 ? "received" : "sent",
        direction: i % 3 === 0 ? "incoming" : "outgoing", transactionType: i % 2 === 0 ? "private" : "external-bitcoin",
        status: i % 4 === 0 ? "failed" : "completed", amountSats: String((i % 3 === 0 ? 1 : -1) * ((i * 13) % 7) * 1000),
        createdAt: `2026-12-16T0${minute % 10}:${String(minute).padStart(2, "0")}:00.000Z`, title: `Single ${i}`, description: "",
      };
      control("/standin/control/activity", event);
      added.push(event);
      if (i === 30) control("/standin/control/activity/bulk", { walletId: WALLET, count: 300, years: 1 });
    }
    // What the whole history sorted for each request would answer, in arrival order for ties.
    const everything = [...list({ sort: "oldest", pageSize: "100", page: "1" }).items];
    for (let page = 2; everything.length < 360; page += 1) everything.push(...list({ sort: "oldest", pageSize: "100", page: String(page) }).items);
    const arrival = [...added.slice(0, 31), ...everything.filter((e) => e.id.startsWith("bulk-")).sort((a, b) => Number(a.id.slice(5)) - Number(b.id.slice(5))), ...added.slice(31)];
    assert.equal(arrival.length, 360);
    /** @type {Record<string, (a: any, b: any) => number>} */
    const orders = {
      newest: (a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt),
      oldest: (a, b) => Date.parse(a.createdAt) - Date.parse(b.createdAt),
      highest: (a, b) => Math.sign(Number(b.amountSats ?? 0) - Number(a.amountSats ?? 0)),
      lowest: (a, b) => Math.sign(Number(a.amountSats ?? 0) - Number(b.amountSats ?? 0)),
    };
    /** @type {Array<[Record<string, string>, (e: any) => boolean]>} */
    const filters = [
      [{}, () => true],
      [{ type: "private" }, (e) => e.transactionType === "private"],
      [{ status: "failed" }, (e) => e.status === "failed"],
      [{ minAmountSats: "3000" }, (e) => Math.abs(Number(e.amountSats ?? 0)) >= 3000],
      [{ search: "single 1" }, (e) => e.title.toLowerCase().includes("single 1")],
    ];
    for (const [sort, order] of Object.entries(orders)) {
      for (const [params, keep] of filters) {
        const expected = arrival.filter(keep).sort(order).map((e) => e.id);
        for (const pageSize of ["25", "100"]) {
          const pages = Math.max(1, Math.ceil(expected.length / Number(pageSize)));
          for (let page = 1; page <= pages + 1; page += 1) {
            const reply = list({ ...params, sort, pageSize, page: String(page) });
            const what = JSON.stringify({ ...params, sort, pageSize, page });
            assert.equal(reply.total, expected.length, what);
            const from = (page - 1) * Number(pageSize);
            assert.deepEqual(reply.items.map((/** @type {any} */ e) => e.id), expected.slice(from, from + Number(pageSize)), what);
          }
        }
      }
    }
    // A status change shows in every order at once.
    control("/standin/control/activity/status", { walletId: WALLET, id: "single-1", status: "failed" });
    for (const sort of Object.keys(orders)) {
      assert.ok(list({ sort, status: "failed", pageSize: "100" }).items.some((/** @type {any} */ e) => e.id === "single-1"), sort);
    }
  });

  it("adds a bulk history over the years before now, once per prefix", () => {
    const { list, control } = setUp();
    assert.deepEqual(control("/standin/control/activity/bulk", { walletId: WALLET, count: 12_000, years: 3 }), { added: 12_000, wallets: 1 });
    const newest = list({ pageSize: "100" });
    assert.equal(newest.total, 12_000);
    assert.equal(newest.items.length, 100);
    assert.equal(newest.items[0].createdAt, "2026-12-16T09:59:00.000Z");
    const oldest = list({ sort: "oldest", pageSize: "25" }).items[0];
    assert.equal(oldest.createdAt.slice(0, 4), "2023");
    assert.equal(list({ page: "120", pageSize: "100" }).items.length, 100);
    assert.equal(list({ page: "121", pageSize: "100" }).items.length, 0);
    refused(() => control("/standin/control/activity/bulk", { walletId: WALLET, count: 1 }), 409);
    refused(() => control("/standin/control/activity/bulk", { walletId: WALLET, count: 0, prefix: "x" }), 400);
    refused(() => control("/standin/control/activity/bulk", { walletId: WALLET, count: 50_101, prefix: "y" }), 400);
  });
});
