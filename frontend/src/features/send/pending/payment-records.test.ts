import { describe, expect, it } from "vitest";
import { acceptAndMove, moveToHistory, FOREGROUND_CHANGED } from "./acceptance";
import {
  ANOTHER_PENDING,
  BROADCAST_PENDING_PREFIX,
  BROADCAST_UNREADABLE,
  HISTORY_PREFIX,
  HISTORY_UNREADABLE,
  PENDING_INVALID,
  PENDING_PREFIX,
  PENDING_UNREADABLE,
  readHistory,
  readPending,
  removePending,
  writePending,
  type RecordStorage,
} from "./payment-records";
import type { PaymentIdentity } from "./payment-identity";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const A = "11111111-2222-4333-8444-555555555555";
const B = "66666666-7777-4888-9999-aaaaaaaaaaaa";

function memory(initial: Record<string, string> = {}): RecordStorage & { items: Map<string, string> } {
  const items = new Map(Object.entries(initial));
  return {
    items,
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  };
}

const payment = (operationId = A, kind: PaymentIdentity["kind"] = "private"): PaymentIdentity => ({ walletId: W, kind, operationId });

describe("pending payment record", () => {
  it("is stored as compact JSON in key order under the wallet's key", () => {
    const storage = memory();
    writePending(payment(), storage);
    expect(storage.items.get(PENDING_PREFIX + W)).toBe(`{"walletId":"${W}","kind":"private","operationId":"${A}"}`);
    expect(readPending(W, storage)).toEqual(payment());
  });

  it.each([
    ["another pending payment", payment(B), ANOTHER_PENDING],
    ["the same operation of another kind", payment(A, "bitcoinClient"), ANOTHER_PENDING],
    ["a non-UUID operation id", payment("not-a-uuid"), PENDING_INVALID],
  ])("refuses to write %s", (_name, identity, text) => {
    const storage = memory();
    writePending(payment(), storage);
    expect(() => writePending(identity, storage)).toThrow(text);
    expect(readPending(W, storage)).toEqual(payment());
  });

  it("writes the same payment again", () => {
    const storage = memory();
    writePending(payment(), storage);
    expect(() => writePending(payment(), storage)).not.toThrow();
  });

  it.each([
    ["unreadable JSON", "{"],
    ["another wallet's record", JSON.stringify({ walletId: B, kind: "private", operationId: A })],
    ["an unknown kind", JSON.stringify({ walletId: W, kind: "pooled", operationId: A })],
    ["a non-UUID id", JSON.stringify({ walletId: W, kind: "private", operationId: "x" })],
  ])("fails closed on %s", (_name, stored) => {
    const storage = memory({ [PENDING_PREFIX + W]: stored });
    expect(() => readPending(W, storage)).toThrow(PENDING_UNREADABLE);
    expect(() => writePending(payment(), storage)).toThrow(PENDING_UNREADABLE);
  });

  it("is removed only by the payment it names", () => {
    const storage = memory();
    writePending(payment(), storage);
    expect(removePending(payment(B), storage)).toBe(false);
    expect(removePending(payment(A, "balanceRoute"), storage)).toBe(false);
    expect(removePending(payment(), storage)).toBe(true);
    expect(readPending(W, storage)).toBeNull();
  });
});

describe("payment history", () => {
  it("merges broadcast-pending routes after the entries, without repeats", () => {
    const storage = memory({
      [HISTORY_PREFIX + W]: JSON.stringify([payment(A), payment(B, "balanceRoute")]),
      [BROADCAST_PENDING_PREFIX + W]: JSON.stringify([B, A]),
    });
    expect(readHistory(W, storage)).toEqual([payment(A), payment(B, "balanceRoute"), payment(A, "balanceRoute")]);
  });

  it.each([
    ["a value that is not a list", HISTORY_PREFIX, "{}", HISTORY_UNREADABLE],
    ["an entry of another wallet", HISTORY_PREFIX, JSON.stringify([{ walletId: B, kind: "private", operationId: A }]), HISTORY_UNREADABLE],
    ["a broadcast id that is not a UUID", BROADCAST_PENDING_PREFIX, JSON.stringify(["x"]), BROADCAST_UNREADABLE],
  ])("refuses %s", (_name, prefix, stored, text) => {
    expect(() => readHistory(W, memory({ [prefix + W]: stored }))).toThrow(text);
  });

  it("moves an accepted payment off the pending record and never removes a record naming another payment", () => {
    const storage = memory();
    writePending(payment(), storage);
    acceptAndMove(payment(), { paymentIntentId: A, status: "queued", walletId: W }, storage);
    expect(readPending(W, storage)).toBeNull();
    expect(readHistory(W, storage)).toEqual([payment()]);

    writePending(payment(B), storage);
    expect(() => moveToHistory(payment(), undefined, storage)).toThrow(FOREGROUND_CHANGED);
    expect(readPending(W, storage)).toEqual(payment(B));
  });
});
