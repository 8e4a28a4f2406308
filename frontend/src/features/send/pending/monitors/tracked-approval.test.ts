// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { startSingleFlightInterval } from "../../../../lib/single-flight-interval";
import { deferred, fakeMonitorPort } from "./fake-monitor-port";
import { runTrackedApproval, TRACKED_APPROVAL_MS } from "./tracked-approval";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const PATH = `/api/bitcoin/noncustodial/approvals/${ID}`;
const TXID = "ab".repeat(32);
const live = () => true;

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("tracked approval", () => {
  it.each([
    ["SIGNED", "BROADCAST", 1],
    ["BROADCAST", "CONFIRMED", 1],
    ["BROADCAST", "BROADCAST", 0],
    ["BROADCASTING", "CONFLICTED", 0],
  ])("%s read as %s replaces it and refreshes the wallet %i time(s)", async (from, to, refreshes) => {
    const f = fakeMonitorPort({ walletId: W, trackedApproval: { approvalId: ID, state: from, txid: null, expiresAt: "2026-03-01T12:00:00Z" } });
    f.answers.set(PATH, { approvalId: ID, state: to, txid: TXID });
    await runTrackedApproval(f.port, live);
    expect(f.state.trackedApproval).toEqual({ approvalId: ID, state: to, txid: TXID, expiresAt: "2026-03-01T12:00:00Z" });
    expect(f.refreshes()).toBe(refreshes);
  });

  it.each(["ISSUED", "CONFIRMED", "EXPIRED"])("is not read in %s", async (state) => {
    const f = fakeMonitorPort({ walletId: W, trackedApproval: { approvalId: ID, state } });
    await runTrackedApproval(f.port, live);
    expect(f.read).not.toHaveBeenCalled();
  });

  it("drops an answer for another approval or one that arrives after the approval was forgotten", async () => {
    const f = fakeMonitorPort({ walletId: W, trackedApproval: { approvalId: ID, state: "BROADCAST" } });
    const answer = deferred<unknown>();
    f.answers.set(PATH, () => answer.promise);
    const run = runTrackedApproval(f.port, live);
    f.state.trackedApproval = null;
    answer.resolve({ approvalId: ID, state: "CONFIRMED", txid: TXID });
    await run;
    expect(f.state.trackedApproval).toBeNull();
    expect(f.refreshes()).toBe(0);
  });

  it("re-reads every 3 seconds, one read at a time, until the approval settles", async () => {
    vi.useFakeTimers();
    const f = fakeMonitorPort({ walletId: W, trackedApproval: { approvalId: ID, state: "BROADCAST" } });
    const first = deferred<unknown>();
    f.answers.set(PATH, () => first.promise);
    const stop = startSingleFlightInterval((isCurrent) => runTrackedApproval(f.port, isCurrent), TRACKED_APPROVAL_MS, { immediate: false });
    await vi.advanceTimersByTimeAsync(TRACKED_APPROVAL_MS * 3);
    expect(f.read).toHaveBeenCalledTimes(1);
    first.resolve({ approvalId: ID, state: "CONFIRMED", txid: TXID });
    await vi.advanceTimersByTimeAsync(TRACKED_APPROVAL_MS * 3);
    expect(f.read).toHaveBeenCalledTimes(1);
    expect(f.refreshes()).toBe(1);
    stop();
  });
});
