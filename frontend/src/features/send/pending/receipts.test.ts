import { describe, expect, it } from "vitest";
import {
  clientSignedReceipt,
  RECEIPT_AMOUNTS_INVALID,
  RECEIPT_DETAILS_CHANGED,
  RECEIPT_DETAILS_UNAVAILABLE,
  RECEIPT_ECONOMICS_INVALID,
  RECEIPT_NOT_VERIFIED,
} from "./client-signed-receipt";
import type { PaymentIdentity } from "./payment-identity";
import { broadcastRouteReceipt, COMPLETED_NOT_VERIFIED, completedRouteReceipt, pendingRouteCard } from "./route-receipts";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "11111111-2222-4333-8444-555555555555";
const TXID = "cd".repeat(32);
const FUND = "ef".repeat(32);
const ADDRESS = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const route: PaymentIdentity = { walletId: W, kind: "balanceRoute", operationId: ID };
const client: PaymentIdentity = { walletId: W, kind: "bitcoinClient", operationId: ID };

const payout = (overrides: Record<string, unknown> = {}) => ({
  id: ID,
  direction: "PRIVATE_TO_MAINNET",
  state: "RESERVE_WITHDRAWAL_BROADCAST",
  network: "regtest",
  destination: ADDRESS,
  amountSats: "50000",
  serviceFeeSats: "500",
  minerFeeSats: "1200",
  totalDebitSats: "51700",
  reserveWithdrawalTxid: TXID,
  ...overrides,
});

describe("broadcast route receipt", () => {
  it("is built from a consistent payout record", () => {
    expect(broadcastRouteReceipt(route, payout(), W)).toEqual({
      walletId: W,
      operationId: ID,
      network: "regtest",
      recipient: ADDRESS,
      amountSats: "50000",
      serviceFeeSats: "500",
      networkFeeLimitSats: "1200",
      totalDebitLimitSats: "51700",
      txid: TXID,
      confirmed: false,
    });
    expect(broadcastRouteReceipt(route, payout({ state: "COMPLETED" }), W)?.confirmed).toBe(true);
  });

  it("adds the funding allowance to the limit of a mixed payment", () => {
    const mixed = payout({
      direction: "MIXED_TO_MAINNET",
      fundingFeeMaxSats: "800",
      totalDebitSats: "52500",
      privateContributionSats: "30000",
      mainnetContributionSats: "21700",
    });
    expect(broadcastRouteReceipt(route, mixed, W)?.networkFeeLimitSats).toBe("2000");
  });

  it.each([
    ["a total that does not add up", { totalDebitSats: "51701" }],
    ["a zero amount", { amountSats: "0", totalDebitSats: "1700" }],
    ["an amount with a leading zero", { amountSats: "050000" }],
    ["a short txid", { reserveWithdrawalTxid: "ab" }],
    ["another identity", { id: "22222222-2222-4333-8444-555555555555" }],
    ["a disagreeing routeId", { routeId: "22222222-2222-4333-8444-555555555555" }],
    ["mainnet to Private", { direction: "MAINNET_TO_PRIVATE" }],
    ["a state before broadcast", { state: "RESERVE_WITHDRAWAL_SIGNED" }],
    ["an unknown network", { network: "testnet" }],
    ["a blank destination", { destination: " " }],
    ["a binding with another amount", { authorizationBinding: { kind: "balance_route", walletId: W, routeDirection: "PRIVATE_TO_MAINNET", network: "regtest", recipient: ADDRESS, amountSats: "50001", serviceFeeSats: "500", totalDebitSats: "51700", maxFeeSats: "1200" } }],
  ])("is refused for %s", (_name, change) => {
    expect(broadcastRouteReceipt(route, payout(change), W)).toBeNull();
  });

  it("is refused for another wallet", () => {
    expect(broadcastRouteReceipt(route, payout(), "other")).toBeNull();
  });
});

describe("pending route card", () => {
  it.each([
    ["MAINNET_TO_PRIVATE", "FUNDING_BROADCAST", "privateSubmitted", "txStatusAwaitingBitcoinConfirmation", "privatePending"],
    ["MAINNET_TO_PRIVATE", "PRIVATE_CREDITED", "privateSubmitted", "txProcessingPrivately", "privateProgress"],
    ["PRIVATE_TO_MAINNET", "RESERVE_WITHDRAWAL_BROADCAST", "bitcoinSubmitted", "txStatusAwaitingBitcoinConfirmation", "payoutBroadcast"],
    ["MIXED_TO_MAINNET", "FUNDING_CONFIRMING", "fundingPreparing", "fundingConfirming", "payoutPending"],
    ["PRIVATE_TO_MAINNET", "RESERVE_WITHDRAWAL_PREPARED", "payoutPreparing", "finalPayout", "payoutPending"],
  ])("%s in %s shows %s", (direction, state, heading, status, detail) => {
    const card = pendingRouteCard(payout({ direction, state, fundingTxid: FUND }), route);
    expect(card && [card.heading, card.status, card.detail]).toEqual([heading, status, detail]);
    expect(card?.fundingTxid).toBe(FUND);
    expect(card?.recipientTxid).toBe(state === "RESERVE_WITHDRAWAL_BROADCAST" ? TXID : undefined);
  });

  it.each([
    ["a completed route", { state: "COMPLETED" }],
    ["a route to Private in payout", { direction: "MAINNET_TO_PRIVATE", state: "RESERVE_WITHDRAWAL_PREPARED" }],
    ["a fee that is not digits", { minerFeeSats: "-1" }],
    ["a zero amount", { amountSats: "0" }],
  ])("is not drawn for %s", (_name, change) => {
    expect(pendingRouteCard(payout(change), route)).toBeNull();
  });
});

describe("completed route receipt", () => {
  const funded = (overrides: Record<string, unknown> = {}) =>
    payout({ direction: "MAINNET_TO_PRIVATE", state: "COMPLETED", fundingTxid: FUND, reserveWithdrawalTxid: undefined, ...overrides });

  it("shows limits and the funding txid", () => {
    const receipt = completedRouteReceipt(funded(), route);
    expect(receipt).toMatchObject({ direction: "MAINNET_TO_PRIVATE", status: "COMPLETED", txid: FUND, authorisedMaximum: true, feePercent: null, reference: ID });
  });

  it.each([
    ["a state before completion", { state: "PRIVATE_CREDITED" }, COMPLETED_NOT_VERIFIED],
    ["an unreadable service fee", { serviceFeeSats: "5e2" }, "The completed payment returned invalid service fee. Check Activity before retrying."],
    ["an unreadable debit", { totalDebitSats: undefined }, "The completed payment returned invalid authorised debit. Check Activity before retrying."],
    ["no recipient amount", { amountSats: "0" }, "The completed payment has no recipient amount."],
  ])("is refused for %s", (_name, change, text) => {
    expect(() => completedRouteReceipt(funded(change), route)).toThrow(text);
  });
});

describe("client-signed receipt", () => {
  const status = { approvalId: ID, walletId: W, state: "BROADCAST", txid: TXID };
  const entry = (overrides: Record<string, unknown> = {}) => ({
    approvalId: ID,
    state: "BROADCAST",
    txid: TXID,
    network: "regtest",
    recipient: ADDRESS,
    recipientAmountSats: "40000",
    serviceFeeSats: "0",
    minerFeeSats: "300",
    totalDebitSats: "40300",
    ...overrides,
  });

  it("is built when the answer and the one entry agree", () => {
    expect(clientSignedReceipt(client, status, [entry()])).toEqual({
      direction: "MAINNET_TO_MAINNET",
      amountSats: "40000",
      recipient: ADDRESS,
      serviceFeeSats: "0",
      networkFeeSats: "300",
      totalDebitSats: "40300",
      feePercent: 0,
      status: "BROADCAST",
      reference: ID,
      txid: TXID,
    });
  });

  it.each([
    ["a signed answer", { ...status, state: "SIGNED" }, [entry()], RECEIPT_NOT_VERIFIED],
    ["another wallet's answer", { ...status, walletId: "x" }, [entry()], RECEIPT_NOT_VERIFIED],
    ["no txid", { ...status, txid: undefined }, [entry()], RECEIPT_NOT_VERIFIED],
    ["no entry", status, [], RECEIPT_DETAILS_UNAVAILABLE],
    ["two entries", status, [entry(), entry()], RECEIPT_DETAILS_UNAVAILABLE],
    ["another state", status, [entry({ state: "CONFIRMED" })], RECEIPT_DETAILS_CHANGED],
    ["another txid", status, [entry({ txid: FUND })], RECEIPT_DETAILS_CHANGED],
    ["an upper-case recipient", status, [entry({ recipient: ADDRESS.toUpperCase() })], RECEIPT_DETAILS_CHANGED],
    ["a recipient of another network", status, [entry({ network: "mainnet" })], RECEIPT_DETAILS_CHANGED],
    ["an amount as a number", status, [entry({ recipientAmountSats: 40000 })], RECEIPT_AMOUNTS_INVALID],
    ["a service fee", status, [entry({ serviceFeeSats: "1", totalDebitSats: "40301" })], RECEIPT_ECONOMICS_INVALID],
    ["a total one sat off", status, [entry({ totalDebitSats: "40301" })], RECEIPT_ECONOMICS_INVALID],
    ["a zero amount", status, [entry({ recipientAmountSats: "0", totalDebitSats: "300" })], RECEIPT_ECONOMICS_INVALID],
  ])("is refused for %s", (_name, answer, list, text) => {
    expect(() => clientSignedReceipt(client, answer, list)).toThrow(text);
  });
});
