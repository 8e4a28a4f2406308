// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { appendHistory } from "../payment-records";
import type { PaymentIdentity } from "../payment-identity";
import type { TransferReceipt } from "../transfer-receipt";
import { deferred, fakeMonitorPort } from "./fake-monitor-port";
import { runPresentationMonitor } from "./presentation-monitor";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const CLIENT: PaymentIdentity = { walletId: W, kind: "bitcoinClient", operationId: ID };
const PATH = `/api/payments/presentation/bitcoinClient/${ID}`;
const live = () => true;

function record(hoursOld: number, state = "BROADCAST") {
  const now = Date.parse("2026-03-01T12:00:00.000Z");
  const created = now - hoursOld * 3_600_000;
  const completed = state === "CONFIRMED";
  const aged = hoursOld >= 3;
  return {
    version: 1, walletId: W, kind: "bitcoinClient", operationId: ID, state, direction: "MAINNET_TO_MAINNET", financialStateChanged: false,
    statusCheckIntervalSeconds: 120, createdAt: new Date(created).toISOString(), serverNow: new Date(now).toISOString(), external: true,
    completed, showOnSend: !completed && !aged, externalSendDeadline: new Date(created + 10_800_000).toISOString(),
    reason: completed ? "VERIFIED_COMPLETION" : aged ? "EXTERNAL_THREE_HOURS" : "PENDING",
  };
}

beforeEach(() => localStorage.clear());

describe("presentation monitor", () => {
  it.each([
    ["still shown (two hours old)", record(2), 0],
    ["past three hours", record(3.01), 1],
    ["confirmed", record(0.5, "CONFIRMED"), 1],
  ])("resets the screen for a foreground payment %s only when it may leave", async (_case, answer, resets) => {
    const f = fakeMonitorPort({ walletId: W, foreground: CLIENT });
    f.answers.set(PATH, answer);
    await runPresentationMonitor(f.port, live);
    expect(f.resets).toHaveLength(resets);
    if (resets === 1) expect(f.resets[0]).toEqual({ record: answer, watched: CLIENT });
  });

  it("keeps an external payment past three hours that was opened from Activity", async () => {
    const f = fakeMonitorPort({ walletId: W, foreground: CLIENT, query: { payment: ID, kind: "bitcoinClient" } });
    f.answers.set(PATH, record(4));
    await runPresentationMonitor(f.port, live);
    expect(f.resets).toHaveLength(0);
  });

  it("still lets a completed payment opened from Activity leave", async () => {
    const f = fakeMonitorPort({ walletId: W, foreground: CLIENT, query: { payment: ID, kind: "bitcoinClient" } });
    f.answers.set(PATH, record(4, "CONFIRMED"));
    await runPresentationMonitor(f.port, live);
    expect(f.resets).toHaveLength(1);
  });

  it("watches the history entry a success receipt names when nothing is pending", async () => {
    appendHistory(CLIENT);
    const receipt = { reference: ID, status: "BROADCAST" } as TransferReceipt;
    const f = fakeMonitorPort({ walletId: W, successReceipt: receipt });
    f.answers.set(PATH, record(0.2, "CONFIRMED"));
    await runPresentationMonitor(f.port, live);
    expect(f.resets).toEqual([{ record: record(0.2, "CONFIRMED"), watched: CLIENT }]);
  });

  it("does nothing for a policy that does not add up", async () => {
    const f = fakeMonitorPort({ walletId: W, foreground: CLIENT });
    f.answers.set(PATH, { ...record(4), statusCheckIntervalSeconds: 60 });
    await expect(runPresentationMonitor(f.port, live)).rejects.toThrow("Original payment presentation identity differs.");
    expect(f.resets).toHaveLength(0);
  });

  it.each([
    ["recovery-only mode", { recoveryOnly: true }],
    ["a check", { checking: true }],
    ["a reset", { resetting: true }],
    ["a submission", { submitting: true }],
    ["an authorization", { authorization: { staged: true, signed: false, dialogOpen: false, authorizing: true } }],
    ["the open dialog", { authorization: { staged: true, signed: false, dialogOpen: true, authorizing: false } }],
  ])("is skipped during %s", async (_case, state) => {
    const f = fakeMonitorPort({ walletId: W, foreground: CLIENT, ...state });
    f.answers.set(PATH, record(4));
    await runPresentationMonitor(f.port, live);
    expect(f.read).not.toHaveBeenCalled();
  });

  it.each([
    ["the foreground payment changed", (f: ReturnType<typeof fakeMonitorPort>) => void (f.state.foreground = { ...CLIENT, operationId: "22222222-2222-4333-8444-555555555555" })],
    ["the wallet changed", (f: ReturnType<typeof fakeMonitorPort>) => void (f.state.walletId = "another")],
    ["the dialog opened", (f: ReturnType<typeof fakeMonitorPort>) => void (f.state.authorization = { staged: true, signed: false, dialogOpen: true, authorizing: false })],
  ])("drops the record when %s during the read", async (_case, change) => {
    const f = fakeMonitorPort({ walletId: W, foreground: CLIENT });
    const answer = deferred<unknown>();
    f.answers.set(PATH, () => answer.promise);
    const run = runPresentationMonitor(f.port, live);
    change(f);
    answer.resolve(record(4));
    await run;
    expect(f.resets).toHaveLength(0);
  });
});
