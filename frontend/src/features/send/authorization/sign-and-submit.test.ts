import { describe, expect, it, vi } from "vitest";
import type { TransferIntent } from "../../../native-bridge/native-records";
import type { DesktopSession } from "../../../session/desktop-session";
import { acceptAndMove } from "../pending/acceptance";
import { ANOTHER_PENDING, readHistory, readPending, removePending, writePending, type RecordStorage } from "../pending/payment-records";
import type { PaymentIdentity } from "../pending/payment-identity";
import type { AuthorizationContext, SignedSend } from "./payment-context";
import { signPayment, type SigningDeps } from "./sign-payment";
import { LOCK_INVALIDATED, submitPayment, UNVERIFIED_AFTER_WRITE, UnverifiedSubmissionError, type SubmissionDeps } from "./submit-payment";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const PAY = "11111111-2222-4333-8444-555555555555";
const OTHER = "66666666-7777-4888-9999-aaaaaaaaaaaa";
const session = { walletId: W, deviceId: "d", accessToken: "token", mfaComplete: true, local: {} } as unknown as DesktopSession;
const intent = { paymentIntentId: PAY, recipient: "velmo1recipient", amountSats: "10000" } as unknown as TransferIntent;
const answer = { challengeId: "c-1", binding: { kind: "private", expiresAt: "2026-12-16T10:15:00Z" }, bindingHash: "h" };
const privateContext: AuthorizationContext = { kind: "private", session, intent, answer };

function memory(): RecordStorage {
  const items = new Map<string, string>();
  return { getItem: (k) => items.get(k) ?? null, setItem: (k, v) => void items.set(k, v), removeItem: (k) => void items.delete(k) };
}

function signingDeps(calls: string[]): SigningDeps {
  return {
    native: {
      authorizeSend: vi.fn(async (binding: string, password: string) => {
        calls.push(`authorize_send ${binding} ${password}`);
        return "capability";
      }),
      signAuthorizedTransaction: vi.fn(async (_i, _b, capability, token) => {
        calls.push(`sign ${capability} ${token}`);
        return "signature";
      }),
      signAuthorizedApprovedBitcoin: vi.fn(),
      signAuthorizedCanonicalAuthorization: vi.fn(),
    },
    post: vi.fn(async (path: string, body: Record<string, unknown>) => {
      calls.push(`POST ${path} ${JSON.stringify(body)}`);
      return { authorizationId: "a-1", authorization: "token-1" };
    }),
    onServerAuthorization: vi.fn(),
    onRouteCreated: vi.fn(),
    routingPrepareFailed: "prepare failed",
    authorisationUnavailable: "unavailable",
  };
}

describe("signing a private payment", () => {
  it("takes the capability, then the service's token, then the native signature", async () => {
    const calls: string[] = [];
    const deps = signingDeps(calls);
    const signed = await signPayment(privateContext, "pw", { totpCode: "123456" }, deps);
    expect(calls).toEqual([
      `authorize_send ${JSON.stringify(answer.binding)} pw`,
      `POST /api/bitcoin/send-authorization ${JSON.stringify({ kind: "PRIVATE", intent, challengeId: "c-1", totpCode: "123456" })}`,
      "sign capability token-1",
    ]);
    expect(signed).toMatchObject({ signature: "signature", authorization: "token-1" });
    expect(deps.onServerAuthorization).toHaveBeenCalledWith({ authorizationId: "a-1", challengeId: "c-1", accessToken: "token" });
  });

  it("sends no factor member when none was typed", async () => {
    const calls: string[] = [];
    await signPayment(privateContext, "pw", {}, signingDeps(calls));
    expect(calls[1]).not.toMatch(/totpCode|backupCode/);
  });
});

const signed: SignedSend = { context: privateContext as Extract<AuthorizationContext, { kind: "private" }>, signature: "sig", authorization: "tok" };
const figures = { amountSats: "10000", serviceFeeSats: "100", minerFeeSats: "0", totalDeductedSats: "10100", feePercent: 1, recipient: "velmo1recipient" };

function submissionDeps(storage: RecordStorage, overrides: Partial<SubmissionDeps> = {}) {
  let foreground: PaymentIdentity | null = null;
  const order: string[] = [];
  const deps: SubmissionDeps = {
    post: vi.fn(async (path: string) => {
      order.push(`POST ${path} pending=${readPending(W, storage)?.operationId ?? "none"}`);
      return { paymentIntentId: PAY, status: "queued" };
    }),
    read: vi.fn(async () => ({ paymentIntentId: PAY, walletId: W, status: "queued" })),
    assertGuard: () => {},
    lockedSinceSigning: () => false,
    nativeStatus: async () => ({ state: "UNLOCKED" }) as never,
    writePending: (identity) => writePending(identity, storage),
    acceptAndMove: (identity, reply) => acceptAndMove(identity, reply, storage),
    removePending: (identity) => void removePending(identity, storage),
    setForeground: (identity) => (foreground = identity),
    isForeground: (identity) => foreground?.operationId === identity.operationId,
    setStatusText: vi.fn(),
    onTrackedApproval: vi.fn(),
    refreshWallet: vi.fn(),
    sleep: async () => {},
    texts: { notSubmitted: "not submitted", routingPrepareFailed: "prepare failed", routingSettlementPending: "settling" },
    ...overrides,
  };
  return { deps, order };
}

describe("submitting a signed private payment", () => {
  it("writes the pending record before the request and ends on the receipt with the record moved to the history", async () => {
    const storage = memory();
    const { deps, order } = submissionDeps(storage);
    const outcome = await submitPayment(signed, figures, deps);
    expect(order).toEqual([`POST /api/transfers pending=${PAY}`]);
    expect(outcome).toEqual({
      kind: "receipt",
      receipt: { direction: "PRIVATE_TO_PRIVATE", amountSats: "10000", recipient: "velmo1recipient", serviceFeeSats: "100", networkFeeSats: "0", totalDebitSats: "10100", feePercent: 1, status: "queued", reference: PAY },
    });
    expect(readPending(W, storage)).toBeNull();
    expect(readHistory(W, storage)).toEqual([{ walletId: W, kind: "private", operationId: PAY }]);
  });

  it("keeps the pending record when the answer is lost", async () => {
    const storage = memory();
    const { deps } = submissionDeps(storage, { post: vi.fn(async () => Promise.reject(new Error("connection reset"))) });
    const failure = submitPayment(signed, figures, deps);
    await expect(failure).rejects.toBeInstanceOf(UnverifiedSubmissionError);
    await expect(failure).rejects.toThrow(UNVERIFIED_AFTER_WRITE);
    expect(readPending(W, storage)).toEqual({ walletId: W, kind: "private", operationId: PAY });
  });

  it.each([
    ["a lock since signing", { lockedSinceSigning: () => true }],
    ["a native state other than unlocked", { nativeStatus: async () => ({ state: "LOCKED" }) as never }],
  ])("sends nothing after %s", async (_name, overrides) => {
    const storage = memory();
    const { deps } = submissionDeps(storage, overrides);
    await expect(submitPayment(signed, figures, deps)).rejects.toThrow(LOCK_INVALIDATED);
    expect(deps.post).not.toHaveBeenCalled();
    expect(readPending(W, storage)).toBeNull();
  });

  it("refuses while another payment of the wallet is pending", async () => {
    const storage = memory();
    writePending({ walletId: W, kind: "private", operationId: OTHER }, storage);
    const { deps } = submissionDeps(storage);
    await expect(submitPayment(signed, figures, deps)).rejects.toThrow(ANOTHER_PENDING);
    expect(deps.post).not.toHaveBeenCalled();
  });
});

describe("closed preparation", async () => {
  const { ApiRuntimeError } = await import("../../../api/api-runtime");
  const { closedPreparationId, isClosedPreparation } = await import("./closed-preparation");
  const ID = "22222222-3333-4444-8555-666666666666";
  const binding = { routeDirection: "PRIVATE_TO_MAINNET", network: "regtest", recipient: "bcrt1q", amountSats: "1000", serviceFeeSats: "10", maxFeeSats: "5", totalDebitSats: "1015", prepareNonce: "n", walletId: W };
  const route = { id: ID, state: "CANCELLED", direction: "PRIVATE_TO_MAINNET", network: "regtest", destination: "bcrt1q", amountSats: "1000", serviceFeeSats: "10", minerFeeSats: "5", totalDebitSats: "1015", authorizationBinding: { prepareNonce: "n", walletId: W } };
  const closedError = (payload: unknown) => new ApiRuntimeError("REQUEST_REJECTED", "preparation closed", { endpoint: "/x", payload });

  it("reads the closed route's id from the service's error only", () => {
    expect(closedPreparationId(closedError({ code: "SEND_PREPARATION_CLOSED", closedOperation: { state: "CANCELLED", id: ID } }))).toBe(ID);
    expect(closedPreparationId(closedError({ code: "SEND_PREPARATION_CLOSED", closedOperation: { state: "CREATED", id: ID } }))).toBeNull();
    expect(closedPreparationId(closedError({ code: "OTHER", closedOperation: { state: "CANCELLED", id: ID } }))).toBeNull();
    expect(closedPreparationId(new Error("SEND_PREPARATION_CLOSED"))).toBeNull();
  });

  it.each([
    ["the same route", {}, true],
    ["another amount", { amountSats: "1001" }, false],
    ["a signing attempt", { signingAttempted: true }, false],
    ["a funding transaction", { fundingTxid: "ab" }, false],
    ["another prepare nonce", { authorizationBinding: { prepareNonce: "m", walletId: W } }, false],
    ["a state other than cancelled", { state: "CREATED" }, false],
  ])("accepts %s: %s", (_name, change, accepted) => {
    expect(isClosedPreparation({ ...route, ...change }, ID, binding)).toBe(accepted);
  });
});
