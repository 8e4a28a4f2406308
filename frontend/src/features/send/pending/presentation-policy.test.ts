import { describe, expect, it } from "vitest";
import type { PaymentIdentity } from "./payment-identity";
import { mayLeaveSend, PRESENTATION_DIRECTION, PRESENTATION_IDENTITY, PRESENTATION_POLICY, PRESENTATION_TIME } from "./presentation-policy";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const CREATED = Date.parse("2026-12-16T10:00:00.000Z");
const client: PaymentIdentity = { walletId: W, kind: "bitcoinClient", operationId: ID };

/** What the service answers for a client-signed payment, computed from its facts. */
function record(ageMs: number, state = "BROADCAST", overrides: Record<string, unknown> = {}) {
  const completed = state === "CONFIRMED";
  const aged = ageMs >= 10_800_000;
  return {
    version: 1,
    walletId: W,
    kind: "bitcoinClient",
    operationId: ID,
    state,
    direction: "MAINNET_TO_MAINNET",
    financialStateChanged: false,
    statusCheckIntervalSeconds: 120,
    createdAt: new Date(CREATED).toISOString(),
    serverNow: new Date(CREATED + ageMs).toISOString(),
    external: true,
    completed,
    showOnSend: !completed && !aged,
    externalSendDeadline: new Date(CREATED + 10_800_000).toISOString(),
    reason: completed ? "VERIFIED_COMPLETION" : aged ? "EXTERNAL_THREE_HOURS" : "PENDING",
    ...overrides,
  };
}

const MIN = 60_000;

describe("presentation policy", () => {
  it.each([
    ["2 h 59 min old and pending", 179 * MIN, "BROADCAST", false],
    ["exactly three hours old", 180 * MIN, "BROADCAST", true],
    ["3 h 1 min old and still pending", 181 * MIN, "BROADCAST", true],
    ["confirmed after ten minutes", 10 * MIN, "CONFIRMED", true],
  ])("an external payment %s may leave: %s", (_name, age, state, leaves) => {
    expect(mayLeaveSend(client, record(age, state))).toBe(leaves);
  });

  it("keeps a private payment on Send however old it is", () => {
    const identity: PaymentIdentity = { ...client, kind: "private" };
    const old = record(24 * 60 * MIN, "QUEUED", {
      kind: "private",
      direction: "PRIVATE_TO_PRIVATE",
      external: false,
      showOnSend: true,
      externalSendDeadline: null,
      reason: "PENDING",
    });
    expect(mayLeaveSend(identity, old)).toBe(false);
  });

  it.each([
    ["version", { version: 2 }, PRESENTATION_IDENTITY],
    ["walletId", { walletId: "other" }, PRESENTATION_IDENTITY],
    ["kind", { kind: "private" }, PRESENTATION_IDENTITY],
    ["operationId", { operationId: "x" }, PRESENTATION_IDENTITY],
    ["empty state", { state: "" }, PRESENTATION_IDENTITY],
    ["financialStateChanged", { financialStateChanged: true }, PRESENTATION_IDENTITY],
    ["statusCheckIntervalSeconds 60", { statusCheckIntervalSeconds: 60 }, PRESENTATION_IDENTITY],
    ["direction", { direction: "PRIVATE_TO_MAINNET" }, PRESENTATION_DIRECTION],
    ["unreadable createdAt", { createdAt: "yesterday" }, PRESENTATION_TIME],
    ["createdAt after serverNow", { createdAt: new Date(CREATED + 60 * MIN).toISOString() }, PRESENTATION_TIME],
    ["external", { external: false }, PRESENTATION_POLICY],
    ["completed", { completed: true }, PRESENTATION_POLICY],
    ["showOnSend", { showOnSend: false }, PRESENTATION_POLICY],
    ["externalSendDeadline", { externalSendDeadline: null }, PRESENTATION_POLICY],
    ["externalSendDeadline a millisecond off", { externalSendDeadline: new Date(CREATED + 10_800_001).toISOString() }, PRESENTATION_POLICY],
    ["externalSendDeadline without an offset", { externalSendDeadline: new Date(CREATED + 10_800_000).toISOString().slice(0, -1) }, PRESENTATION_POLICY],
    ["externalSendDeadline as a number", { externalSendDeadline: CREATED + 10_800_000 }, PRESENTATION_POLICY],
    ["externalSendDeadline as prose", { externalSendDeadline: new Date(CREATED + 10_800_000).toUTCString() }, PRESENTATION_POLICY],
    ["reason", { reason: "EXTERNAL_THREE_HOURS" }, PRESENTATION_POLICY],
  ])("refuses a record whose %s disagrees", (_name, change, text) => {
    expect(() => mayLeaveSend(client, record(30 * MIN, "BROADCAST", change))).toThrow(text);
  });

  it.each([
    ["with milliseconds", (ms: number) => new Date(ms).toISOString()],
    ["without milliseconds", (ms: number) => new Date(ms).toISOString().replace(".000Z", "Z")],
    ["as +00:00", (ms: number) => new Date(ms).toISOString().replace("Z", "+00:00")],
    ["in another offset", (ms: number) => new Date(ms + 2 * 60 * MIN).toISOString().replace(".000Z", ".000+02:00")],
    ["with microseconds", (ms: number) => new Date(ms).toISOString().replace(".000Z", ".000000Z")],
  ])("accepts the deadline written %s", (_name, spell) => {
    const spelled = record(181 * MIN, "BROADCAST", { externalSendDeadline: spell(CREATED + 10_800_000) });
    expect(mayLeaveSend(client, spelled)).toBe(true);
  });
});
