import { describe, expect, it } from "vitest";
import { NOT_ACCEPTED, OTHER_WALLET, requireAccepted, ROUTE_UNKNOWN } from "./acceptance";
import type { PaymentIdentity, PaymentKind } from "./payment-identity";
import { NOT_FOUND_TEXT, RESPONSE_IDENTITY, STATUS_MISSING, STATUS_UNKNOWN, statusCheck } from "./status-check";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const TXID = "ab".repeat(32);
const who = (kind: PaymentKind): PaymentIdentity => ({ walletId: W, kind, operationId: ID });
const answer = (kind: PaymentKind, state: string, extra: Record<string, unknown> = {}) =>
  kind === "private" ? { paymentIntentId: ID, status: state, ...extra } : kind === "bitcoinClient" ? { approvalId: ID, state, ...extra } : { id: ID, state, ...extra };

describe("status check", () => {
  it.each<[PaymentKind, string, boolean, boolean]>([
    ["private", "completed", true, false],
    ["private", "reversed", false, true],
    ["private", "failed", false, true],
    ["private", "queued", false, false],
    ["private", "not_found", false, false],
    ["bitcoinClient", "CONFIRMED", true, false],
    ["bitcoinClient", "EXPIRED", false, true],
    ["bitcoinClient", "REJECTED", false, true],
    ["bitcoinClient", "BROADCAST", false, false],
    ["balanceRoute", "COMPLETED", true, false],
    ["balanceRoute", "CANCELLED", false, true],
    ["balanceRoute", "FAILED", false, false],
    ["balanceRoute", "FROZEN", false, false],
  ])("%s in %s: completed %s, closed %s", (kind, state, completed, closed) => {
    const check = statusCheck(who(kind), answer(kind, state), null);
    expect([check.completed, check.closed, check.verified]).toEqual([completed, closed, completed || closed]);
  });

  it.each([
    ["completed", "private", "completed", `Original payment ${ID}: completed. It completed. Do not repeat it. Check Activity for its original outcome.`],
    ["closed", "bitcoinClient", "EXPIRED", `Original payment ${ID}: EXPIRED. The server confirms this operation is closed without completion. You may return to Send; nothing new was submitted.`],
    ["not found", "private", "not_found", NOT_FOUND_TEXT],
    ["needing support", "balanceRoute", "FAILED", "Original status: FAILED. Completion or safe release has not been established. Keep this reference and contact support for an authoritative review; do not send a replacement."],
    ["pending", "balanceRoute", "FUNDING_BROADCAST", "Original status: FUNDING_BROADCAST. The original operation is still pending. Nothing new was submitted. Check again after it progresses; do not send a replacement."],
  ] as const)("tells a %s payment", (_name, kind, state, message) => {
    expect(statusCheck(who(kind), answer(kind, state), null).message).toBe(message);
  });

  it("closes a not-found private payment only for the built-in identity", () => {
    expect(statusCheck(who("private"), answer("private", "not_found"), null).verified).toBe(false);
    expect(statusCheck(who("private"), answer("private", "not_found"), ID.toUpperCase().toLowerCase()).closed).toBe(true);
    expect(statusCheck(who("bitcoinClient"), answer("bitcoinClient", "CANCELLED"), ID).closed).toBe(true);
  });

  it.each([
    ["another identity", { paymentIntentId: "x", status: "queued" }, RESPONSE_IDENTITY],
    ["no status", { paymentIntentId: ID }, STATUS_MISSING],
    ["an unknown status", { paymentIntentId: ID, status: "QUEUED" }, STATUS_UNKNOWN],
  ])("refuses an answer with %s", (_name, body, text) => {
    expect(() => statusCheck(who("private"), body, null)).toThrow(text);
  });
});

describe("acceptance", () => {
  it.each<[string, PaymentKind, Record<string, unknown>, boolean]>([
    ["a queued private transfer", "private", answer("private", "queued"), true],
    ["a not-found private transfer", "private", answer("private", "not_found"), false],
    ["a broadcasting approval with its txid", "bitcoinClient", answer("bitcoinClient", "BROADCASTING", { txid: TXID }), true],
    ["a broadcasting approval without txid", "bitcoinClient", answer("bitcoinClient", "BROADCASTING"), false],
    ["a signed approval", "bitcoinClient", answer("bitcoinClient", "SIGNED", { txid: TXID }), false],
    ["a funded route to Private", "balanceRoute", answer("balanceRoute", "FUNDING_BROADCAST", { direction: "MAINNET_TO_PRIVATE", fundingTxid: TXID }), true],
    ["a Private-funded payout prepared", "balanceRoute", answer("balanceRoute", "RESERVE_WITHDRAWAL_PREPARED", { direction: "PRIVATE_TO_MAINNET" }), true],
    ["a payout broadcast without its txid", "balanceRoute", answer("balanceRoute", "RESERVE_WITHDRAWAL_BROADCAST", { direction: "PRIVATE_TO_MAINNET" }), false],
    ["a mixed payout without the funding txid", "balanceRoute", answer("balanceRoute", "RESERVE_WITHDRAWAL_PREPARED", { direction: "MIXED_TO_MAINNET" }), false],
    ["a Private-funded route claiming funding", "balanceRoute", answer("balanceRoute", "FUNDING_BROADCAST", { direction: "PRIVATE_TO_MAINNET", fundingTxid: TXID }), false],
  ])("%s: accepted %s", (_name, kind, body, accepted) => {
    const run = () => requireAccepted(who(kind), body);
    if (accepted) expect(run).not.toThrow();
    else expect(run).toThrow(NOT_ACCEPTED);
  });

  it("refuses another wallet's answer and an unknown route direction", () => {
    expect(() => requireAccepted(who("private"), answer("private", "queued", { walletId: "other" }))).toThrow(OTHER_WALLET);
    expect(() => requireAccepted(who("balanceRoute"), answer("balanceRoute", "CREATED", { direction: "X" }))).toThrow(ROUTE_UNKNOWN);
  });
});
