// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { appendHistory, HISTORY_PREFIX, PENDING_PREFIX, readPending, writePending } from "../payment-records";
import type { PaymentIdentity } from "../payment-identity";
import { deferred, fakeMonitorPort } from "./fake-monitor-port";
import { ACTIVE_ROUTE_PATH, EXISTING_PAYMENT_PENDING, runRouteMonitor } from "./route-monitor";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const OTHER = "99999999-2222-4333-8444-555555555555";
const FUND = "ef".repeat(32);
const ADDRESS = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const ROUTE: PaymentIdentity = { walletId: W, kind: "balanceRoute", operationId: ID };
const ROUTE_PATH = `/api/balance-routing/${ID}`;
const PRESENTATION_PATH = `/api/payments/presentation/balanceRoute/${ID}`;
const live = () => true;

const route = (overrides: Record<string, unknown> = {}) => ({
  id: ID,
  direction: "MAINNET_TO_PRIVATE",
  state: "FUNDING_BROADCAST",
  network: "regtest",
  destination: "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4",
  amountSats: "50000",
  serviceFeeSats: "500",
  minerFeeSats: "1200",
  totalDebitSats: "51700",
  fundingTxid: FUND,
  ...overrides,
});

function presentation(hoursOld: number, overrides: Record<string, unknown> = {}) {
  const now = Date.parse("2026-03-01T12:00:00.000Z");
  const created = now - hoursOld * 3_600_000;
  const aged = hoursOld >= 3;
  return {
    version: 1, walletId: W, kind: "balanceRoute", operationId: ID, state: "RESERVE_WITHDRAWAL_PREPARED", direction: "PRIVATE_TO_MAINNET",
    financialStateChanged: false, statusCheckIntervalSeconds: 120, createdAt: new Date(created).toISOString(), serverNow: new Date(now).toISOString(),
    external: true, completed: false, showOnSend: !aged, externalSendDeadline: new Date(created + 10_800_000).toISOString(),
    reason: aged ? "EXTERNAL_THREE_HOURS" : "PENDING", ...overrides,
  };
}

const history = () => JSON.parse(localStorage.getItem(HISTORY_PREFIX + W) ?? "[]") as PaymentIdentity[];

beforeEach(() => localStorage.clear());

describe("route monitor outcomes", () => {
  it("keeps a pending route in progress as the route record and clears the status text", async () => {
    writePending(ROUTE);
    const f = fakeMonitorPort({ walletId: W, foreground: ROUTE, statusText: "old" });
    f.answers.set(ROUTE_PATH, route());
    await runRouteMonitor(f.port, live);
    expect(f.state.routeRecord).toEqual(route());
    expect(f.state.statusText).toBe("");
    expect(readPending(W)).toEqual(ROUTE);
  });

  it("keeps the text of a refused opening while the pending route is not the foreground payment", async () => {
    writePending(ROUTE);
    const f = fakeMonitorPort({ walletId: W, statusText: "Select the original payment from this wallet's Activity." });
    f.answers.set(ROUTE_PATH, route());
    await runRouteMonitor(f.port, live);
    expect(f.state.routeRecord).toEqual(route());
    expect(f.state.statusText).toBe("Select the original payment from this wallet's Activity.");
  });

  it("closes a completed foreground route into its success receipt and the history", async () => {
    writePending(ROUTE);
    const f = fakeMonitorPort({ walletId: W, foreground: ROUTE, statusText: "old", routeRecord: route() });
    f.answers.set(ROUTE_PATH, route({ state: "COMPLETED" }));
    await runRouteMonitor(f.port, live);
    expect(f.state.successReceipt).toMatchObject({ status: "COMPLETED", reference: ID, amountSats: "50000", txid: FUND });
    expect(f.state.foreground).toBeNull();
    expect(f.state.statusText).toBe("");
    expect(f.state.routeRecord).toBeNull();
    expect(readPending(W)).toBeNull();
    expect(history()).toEqual([ROUTE]);
  });

  it("closes a completed payout with its confirmed broadcast receipt", async () => {
    writePending(ROUTE);
    const f = fakeMonitorPort({ walletId: W, foreground: ROUTE });
    const payout = route({
      direction: "PRIVATE_TO_MAINNET", state: "COMPLETED", destination: ADDRESS, fundingTxid: undefined, reserveWithdrawalTxid: "cd".repeat(32),
    });
    f.answers.set(ROUTE_PATH, payout);
    await runRouteMonitor(f.port, live);
    expect(f.state.broadcastReceipt).toMatchObject({ operationId: ID, confirmed: true, txid: "cd".repeat(32) });
    expect(f.state.successReceipt).toBeNull();
    expect(readPending(W)).toBeNull();
  });

  it("closes a cancelled foreground route without a receipt", async () => {
    writePending(ROUTE);
    const f = fakeMonitorPort({ walletId: W, foreground: ROUTE, routeRecord: route() });
    f.answers.set(ROUTE_PATH, route({ state: "CANCELLED" }));
    await runRouteMonitor(f.port, live);
    expect(f.state.foreground).toBeNull();
    expect(f.state.successReceipt).toBeNull();
    expect(f.state.broadcastReceipt).toBeNull();
    expect(f.state.routeRecord).toBeNull();
    expect(history()).toEqual([ROUTE]);
  });

  it("shows a changed route identity as the status text of the foreground route", async () => {
    writePending(ROUTE);
    const f = fakeMonitorPort({ walletId: W, foreground: ROUTE });
    f.answers.set(ROUTE_PATH, route({ id: OTHER }));
    await runRouteMonitor(f.port, live);
    expect(f.state.statusText).toBe("The original payment identity changed.");
    expect(f.state.routeRecord).toBeNull();
    expect(readPending(W)).toEqual(ROUTE);
  });

  it("adopts the wallet's active route as the pending payment", async () => {
    const f = fakeMonitorPort({ walletId: W });
    f.answers.set(ACTIVE_ROUTE_PATH, route());
    f.answers.set(PRESENTATION_PATH, presentation(0, { direction: "MAINNET_TO_PRIVATE", external: false, externalSendDeadline: null }));
    await runRouteMonitor(f.port, live);
    expect(readPending(W)).toEqual(ROUTE);
    expect(f.state.foreground).toEqual(ROUTE);
    expect(f.state.routeRecord).toEqual(route());
    expect(f.state.statusText).toBe(EXISTING_PAYMENT_PENDING);
  });

  it.each([
    ["the presentation read fails", new Error("offline")],
    ["the presentation record does not add up", presentation(4, { showOnSend: true })],
  ])("adopts the active route when %s (it stays pending)", async (_case, answer) => {
    const f = fakeMonitorPort({ walletId: W });
    f.answers.set(ACTIVE_ROUTE_PATH, route({ direction: "PRIVATE_TO_MAINNET", state: "RESERVE_WITHDRAWAL_PREPARED" }));
    f.answers.set(PRESENTATION_PATH, answer);
    await runRouteMonitor(f.port, live);
    expect(readPending(W)).toEqual(ROUTE);
    expect(f.state.statusText).toBe(EXISTING_PAYMENT_PENDING);
  });

  it("lets an active external route past three hours leave by presentation", async () => {
    const f = fakeMonitorPort({ walletId: W });
    f.answers.set(ACTIVE_ROUTE_PATH, route({ direction: "PRIVATE_TO_MAINNET", state: "RESERVE_WITHDRAWAL_PREPARED" }));
    f.answers.set(PRESENTATION_PATH, presentation(3.01));
    await runRouteMonitor(f.port, live);
    expect(readPending(W)).toBeNull();
    expect(history()).toEqual([ROUTE]);
    expect(f.state.foreground).toBeNull();
    expect(f.state.routeRecord).toBeNull();
    expect(f.state.statusText).toBe("");
  });

  it("in recovery-only mode adopts the active route without asking for its presentation", async () => {
    const f = fakeMonitorPort({ walletId: W, recoveryOnly: true });
    f.answers.set(ACTIVE_ROUTE_PATH, route());
    await runRouteMonitor(f.port, live);
    expect(f.read).toHaveBeenCalledTimes(1);
    expect(f.state.foreground).toEqual(ROUTE);
  });

  it("clears the route record for an active route already in the history", async () => {
    appendHistory(ROUTE);
    const f = fakeMonitorPort({ walletId: W, routeRecord: route() });
    f.answers.set(ACTIVE_ROUTE_PATH, route());
    await runRouteMonitor(f.port, live);
    expect(f.state.routeRecord).toBeNull();
    expect(readPending(W)).toBeNull();
    expect(f.state.foreground).toBeNull();
  });

  it("clears the route record when the wallet has no active route", async () => {
    const f = fakeMonitorPort({ walletId: W, routeRecord: route() });
    f.answers.set(ACTIVE_ROUTE_PATH, null);
    await runRouteMonitor(f.port, live);
    expect(f.state.routeRecord).toBeNull();
    expect(localStorage.getItem(PENDING_PREFIX + W)).toBeNull();
  });

  it("ends at once for a pending payment that is not a route", async () => {
    writePending({ walletId: W, kind: "private", operationId: ID });
    const f = fakeMonitorPort({ walletId: W });
    await runRouteMonitor(f.port, live);
    expect(f.read).not.toHaveBeenCalled();
  });
});

describe("route monitor concurrency", () => {
  it.each([
    ["a submission runs", { submitting: true }],
    ["an authorization is staged", { authorization: { staged: true, signed: false, dialogOpen: false, authorizing: false } }],
    ["a signed result exists", { authorization: { staged: false, signed: true, dialogOpen: false, authorizing: false } }],
    ["there is no wallet", { walletId: null }],
  ])("skips the run while %s", async (_case, state) => {
    const f = fakeMonitorPort({ walletId: W, ...state });
    f.answers.set(ACTIVE_ROUTE_PATH, route());
    await runRouteMonitor(f.port, live);
    expect(f.read).not.toHaveBeenCalled();
    expect(readPending(W)).toBeNull();
  });

  it.each([
    ["the pending record changed", () => writePending({ walletId: W, kind: "private", operationId: OTHER })],
    ["the session identity changed", (f: ReturnType<typeof fakeMonitorPort>) => void (f.state.session = null)],
    ["the wallet changed", (f: ReturnType<typeof fakeMonitorPort>) => void (f.state.walletId = "another")],
    ["a submission began", (f: ReturnType<typeof fakeMonitorPort>) => void (f.state.submitting = true)],
  ])("drops the answer when %s during the read", async (_case, change) => {
    const f = fakeMonitorPort({ walletId: W });
    const answer = deferred<unknown>();
    f.answers.set(ACTIVE_ROUTE_PATH, () => answer.promise);
    const run = runRouteMonitor(f.port, live);
    change(f);
    answer.resolve(route());
    await run;
    expect(f.state.foreground).toBeNull();
    expect(f.state.routeRecord).toBeNull();
    expect(f.state.statusText).toBe("");
  });

  it("drops the answer when the page went away during the read", async () => {
    let current = true;
    const f = fakeMonitorPort({ walletId: W });
    const answer = deferred<unknown>();
    f.answers.set(ACTIVE_ROUTE_PATH, () => answer.promise);
    const run = runRouteMonitor(f.port, () => current);
    current = false;
    answer.resolve(route());
    await run;
    expect(readPending(W)).toBeNull();
  });

  it("keeps a failure silent while the foreground payment is not a route", async () => {
    const f = fakeMonitorPort({ walletId: W });
    f.answers.set(ACTIVE_ROUTE_PATH, new Error("offline"));
    await runRouteMonitor(f.port, live);
    expect(f.state.statusText).toBe("");
  });
});
