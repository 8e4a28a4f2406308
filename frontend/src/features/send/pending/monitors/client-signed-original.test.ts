// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { HISTORY_PREFIX, readPending, writePending } from "../payment-records";
import type { PaymentIdentity } from "../payment-identity";
import { fakeMonitorPort } from "./fake-monitor-port";
import { FIRST_CHECK_TIMEOUT_MS, firstCheckCandidate, runFirstOriginalCheck } from "./first-original-check";
import { APPROVALS_PATH, openedOriginal, runOpenedOriginal } from "./opened-original";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const CLIENT: PaymentIdentity = { walletId: W, kind: "bitcoinClient", operationId: ID };
const PATH = `/api/bitcoin/noncustodial/approvals/${ID}`;
const TXID = "ab".repeat(32);
const ADDRESS = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const live = () => true;

const entry = (overrides: Record<string, unknown> = {}) => ({
  approvalId: ID, state: "BROADCAST", txid: TXID, network: "regtest", recipient: ADDRESS, recipientAmountSats: "40000", serviceFeeSats: "0",
  minerFeeSats: "700", totalDebitSats: "40700", ...overrides,
});

beforeEach(() => {
  localStorage.clear();
  writePending(CLIENT);
});
afterEach(() => vi.useRealTimers());

function opened(state: Parameters<typeof fakeMonitorPort>[0] = {}) {
  return fakeMonitorPort({ walletId: W, foreground: CLIENT, nativeState: "UNLOCKED", ...state });
}

describe("first check of a client-signed original", () => {
  it.each([
    ["without a query", { payment: null, kind: null }, false, CLIENT],
    ["opened from Activity", { payment: ID, kind: "bitcoinClient" }, false, null],
    ["in recovery-only mode", { payment: null, kind: null }, true, null],
  ])("is due %s: %s", (_case, query, recoveryOnly, expected) => {
    const f = fakeMonitorPort({ walletId: W, query, recoveryOnly });
    expect(firstCheckCandidate(f.port, CLIENT)).toEqual(expected);
    expect(firstCheckCandidate(f.port, { ...CLIENT, kind: "private" })).toBeNull();
  });

  it("moves a broadcast original with a txid to the history while the loading card shows", async () => {
    const f = opened();
    f.answers.set(PATH, (options: { requireMfa?: boolean; signal?: AbortSignal }) => {
      expect(f.state.firstCheckLoading).toBe(true);
      expect(options.requireMfa).toBe(true);
      expect(options.signal).toBeInstanceOf(AbortSignal);
      return entry();
    });
    await runFirstOriginalCheck(f.port, CLIENT, live);
    expect(readPending(W)).toBeNull();
    expect(JSON.parse(localStorage.getItem(HISTORY_PREFIX + W)!)).toEqual([CLIENT]);
    expect(f.state.foreground).toBeNull();
    expect(f.refreshes()).toBe(1);
    expect(f.state.firstCheckLoading).toBe(false);
  });

  it.each([
    ["still signed", { answer: entry({ state: "SIGNED" }) }],
    ["broadcast without a txid", { answer: entry({ txid: null }) }],
    ["another approval", { answer: entry({ approvalId: "22222222-2222-4333-8444-555555555555" }) }],
    ["a locked wallet", { answer: entry(), native: "LOCKED" }],
    ["a failed guard", { answer: entry(), guardOk: false }],
    ["a failed read", { answer: new Error("offline") }],
    ["a staged authorization", { answer: entry(), staged: true }],
  ])("keeps the original pending, silently, for %s", async (_case, c: { answer: unknown; native?: string; guardOk?: boolean; staged?: boolean }) => {
    const f = opened({
      nativeState: c.native ?? "UNLOCKED",
      guardOk: c.guardOk ?? true,
      authorization: { staged: c.staged ?? false, signed: false, dialogOpen: false, authorizing: false },
    });
    f.answers.set(PATH, c.answer);
    await runFirstOriginalCheck(f.port, CLIENT, live);
    expect(readPending(W)).toEqual(CLIENT);
    expect(f.state.foreground).toEqual(CLIENT);
    expect(f.state.statusText).toBe("");
    expect(f.state.firstCheckLoading).toBe(false);
  });

  it("gives up after 8 seconds and leaves the status screen", async () => {
    vi.useFakeTimers();
    const f = opened();
    f.answers.set(PATH, ({ signal }: { signal: AbortSignal }) => new Promise((_resolve, reject) => signal.addEventListener("abort", () => reject(new Error("aborted")))));
    const run = runFirstOriginalCheck(f.port, CLIENT, live);
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_TIMEOUT_MS - 1);
    expect(f.state.firstCheckLoading).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await run;
    expect(f.state.firstCheckLoading).toBe(false);
    expect(readPending(W)).toEqual(CLIENT);
  });

  it("drops the answer when the foreground payment changed meanwhile", async () => {
    const f = opened();
    f.answers.set(PATH, () => {
      f.state.foreground = null;
      return entry();
    });
    await runFirstOriginalCheck(f.port, CLIENT, live);
    expect(readPending(W)).toEqual(CLIENT);
  });
});

describe("an original reopened from Activity", () => {
  const query = { payment: ID, kind: "bitcoinClient" };

  it("is followed only when the query names the foreground client-signed payment", () => {
    expect(openedOriginal(opened({ query }).port)).toEqual(CLIENT);
    expect(openedOriginal(opened({ query: { payment: ID, kind: "private" } }).port)).toBeNull();
    expect(openedOriginal(opened({ query, recoveryOnly: true }).port)).toBeNull();
  });

  it("shows the receipt once the status and the approvals list agree, and caches the answer for leaving", async () => {
    const f = opened({ query, opened: { loading: true, receipt: null } });
    f.answers.set(PATH, entry());
    f.answers.set(APPROVALS_PATH, [entry(), entry({ approvalId: "33333333-2222-4333-8444-555555555555" })]);
    await runOpenedOriginal(f.port, CLIENT, live);
    expect(f.state.opened.loading).toBe(false);
    expect(f.state.opened.receipt).toMatchObject({ direction: "MAINNET_TO_MAINNET", amountSats: "40000", txid: TXID, status: "BROADCAST" });
    expect(f.state.openedAnswer).toEqual({ identity: CLIENT, answer: entry() });
  });

  it("ends the wait without a receipt when the list disagrees, and keeps a shown receipt through a failed read", async () => {
    const f = opened({ query, opened: { loading: true, receipt: null } });
    f.answers.set(PATH, entry());
    f.answers.set(APPROVALS_PATH, [entry({ totalDebitSats: "40701" })]);
    await runOpenedOriginal(f.port, CLIENT, live);
    expect(f.state.opened).toEqual({ loading: false, receipt: null });

    f.answers.set(APPROVALS_PATH, [entry()]);
    await runOpenedOriginal(f.port, CLIENT, live);
    const shown = f.state.opened.receipt;
    expect(shown).not.toBeNull();
    f.answers.set(PATH, new Error("offline"));
    await runOpenedOriginal(f.port, CLIENT, live);
    expect(f.state.opened.receipt).toBe(shown);
  });

  it("reads nothing while a submission runs or the guard fails", async () => {
    for (const state of [{ submitting: true }, { guardOk: false }]) {
      const f = opened({ query, ...state });
      await runOpenedOriginal(f.port, CLIENT, live);
      expect(f.read).not.toHaveBeenCalled();
    }
  });
});
