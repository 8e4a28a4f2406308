import { describe, expect, it, vi } from "vitest";
import type { DesktopSession } from "../../session/desktop-session";
import type { AuthorizationContext, BindingAnswer, RouteRecord, SignedSend } from "./authorization/payment-context";
import { signPayment, type SigningDeps } from "./authorization/sign-payment";
import { submitPayment, type SubmissionDeps } from "./authorization/submit-payment";
import { ORIGINAL_ROUTE_TEXT } from "./original-route-binding";
import {
  NOT_RESUMABLE,
  ORIGINAL_CHANGED,
  POLICY_UNAVAILABLE,
  REVIEW_AGAIN,
  resumeContext,
  resumeStagedRoute,
  reviewOriginalRoute,
  type ResumeDeps,
} from "./original-route-resume";
import { BINDING_CHANGED_TEXT } from "./route-binding-compare";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const ID = "22222222-3333-4444-8555-666666666666";
const POLICY = '{"kind":"customer","operationId":"22222222-3333-4444-8555-666666666666","version":1}';
const session = { walletId: W, deviceId: "d", accessToken: "token", mfaComplete: true, local: {} } as unknown as DesktopSession;
const T0 = Date.parse("2026-12-16T10:00:00.000Z");

const mixedBinding = {
  routeDirection: "MIXED_TO_MAINNET", network: "regtest", recipient: "bcrt1qdest", amountSats: "300000", serviceFeeSats: "1000",
  tierId: "standard", maxFeeSats: "1410", totalDebitSats: "303030", privateContributionSats: "100000", mainnetContributionSats: "202410",
  withdrawalMinerFeeSats: "1410", fundingFeeMaxSats: "620", policyVersion: "3", prepareNonce: "6f1c0c52-8d0e-4a57-9d1f-0a9b1f6c2e11",
  expiresAt: "2026-12-16T09:59:00.000Z", kind: "balance_route", walletId: W, networkFeeSats: "1410",
};
const mixedRoute: RouteRecord = {
  id: ID, routeId: ID, direction: "MIXED_TO_MAINNET", network: "regtest", destination: "bcrt1qdest", amountSats: "300000", serviceFeeSats: "1000",
  minerFeeSats: "1410", totalDebitSats: "303030", privateContributionSats: "100000", mainnetContributionSats: "202410", fundingFeeMaxSats: "620",
  state: "FUNDING_PREPARED", approvalState: "ISSUED", signingAttempted: false, authorizationBinding: mixedBinding,
};
const chainToPrivateBinding = {
  routeDirection: "MAINNET_TO_PRIVATE", network: "regtest", recipient: "velmo1dest", amountSats: "50000", serviceFeeSats: "0", tierId: "economy",
  maxFeeSats: "620", totalDebitSats: "50620", feeExemptionRevision: "1", feeExempt: false, policyVersion: "3",
  prepareNonce: "7f1c0c52-8d0e-4a57-9d1f-0a9b1f6c2e11", expiresAt: "2026-12-16T09:59:00.000Z", kind: "balance_route", walletId: W, networkFeeSats: "620",
};
const chainToPrivateRoute: RouteRecord = {
  id: ID, direction: "MAINNET_TO_PRIVATE", network: "regtest", destination: "velmo1dest", amountSats: "50000", serviceFeeSats: "0", minerFeeSats: "620",
  totalDebitSats: "50620", privateContributionSats: "0", mainnetContributionSats: "0", state: "CREATED", signingAttempted: false,
  authorizationBinding: chainToPrivateBinding,
};

/** A service that holds one route and answers every preview with the binding it was sent, unless told otherwise. */
function service(route: RouteRecord, options: { continued?: RouteRecord; answer?: (binding: Record<string, unknown>) => Record<string, unknown> } = {}) {
  let current = route;
  const calls: string[] = [];
  let clock = T0;
  const deps: ResumeDeps = {
    session: async () => session,
    read: vi.fn(async (_s, path: string) => {
      calls.push(`GET ${path}`);
      return current;
    }),
    post: vi.fn(async (_s, path: string) => {
      calls.push(`POST ${path}`);
      if (options.continued === undefined) throw new Error("unexpected continuation");
      current = { ...current, ...options.continued };
      return options.continued;
    }),
    preview: vi.fn(async (_s, binding) => {
      calls.push(`PREVIEW ${String(binding.operationId)} ${String(binding.customerPolicySha256 ?? "-")}`);
      const answered = options.answer?.({ ...binding }) ?? { ...binding };
      return { challengeId: `c-${calls.length}`, binding: answered, bindingHash: "h" } satisfies BindingAnswer;
    }),
    now: () => clock,
  };
  return {
    deps,
    calls,
    set: (next: RouteRecord) => (current = next),
    advance: (ms: number) => (clock += ms),
  };
}

async function sha256(text: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, "0")).join("");
}

describe("reviewing an original route", () => {
  it.each([
    ["a chain-funded route before funding (bridge resume)", chainToPrivateRoute, undefined as RouteRecord | undefined, { continuation: false, bridgeResume: true }, "private", "0.00050000"],
    ["a mixed route whose funding approval is issued (bridge resume)", mixedRoute, undefined, { continuation: false, bridgeResume: true }, "bitcoin", "0.00300000"],
    [
      "a mixed route whose funding confirmed (continued first)",
      { ...mixedRoute, state: "BRIDGE_CONFIRMED", approvalState: "BROADCAST", fundingTxid: "f".repeat(64) } as RouteRecord,
      { state: "RESERVE_WITHDRAWAL_PREPARED", authorization: POLICY } as RouteRecord,
      { continuation: true, bridgeResume: false },
      "bitcoin",
      "0.00300000",
    ],
  ])("stages %s", async (_name, route, continued, flags, type, amount) => {
    const s = service(route, { continued });
    const reviewed = await reviewOriginalRoute(ID, s.deps);
    expect(reviewed.staged).toMatchObject(flags);
    expect(reviewed.form).toEqual({ transferType: type, recipient: route.destination, amount });
    expect(reviewed.staged.binding.operationId).toBe(ID);
    expect(reviewed.staged.binding.expiresAt).toBe("2026-12-16T10:10:00.000Z");
    if (flags.continuation) {
      expect(s.calls).toEqual([`GET /api/balance-routing/${ID}`, `POST /api/balance-routing/${ID}/continue`, `GET /api/balance-routing/${ID}`, `PREVIEW ${ID} ${await sha256(POLICY)}`]);
      expect(reviewed.staged.record.authorization).toBe(POLICY);
    } else {
      expect(s.calls).toEqual([`GET /api/balance-routing/${ID}`, `PREVIEW ${ID} -`]);
    }
  });

  it("shows the route's own figures, with the network-fee limit of a mixed route as its fee", async () => {
    const { preview } = await reviewOriginalRoute(ID, service(mixedRoute).deps);
    expect(preview).toMatchObject({
      transferType: "bitcoin", amountSats: "300000", serviceFeeSats: "1000", minerFeeSats: "2030", totalDeductedSats: "303030", feeBps: 0, feePercent: 0,
      estimatedWindow: "Original payment confirmation and settlement", tierName: "standard", selectedTierId: "balance-routing",
      timingText: "Original operation", feeRateGbpMinorPerBtc: "0", feePolicyVersion: "3",
    });
  });

  it.each([
    ["a route whose signing was attempted", { ...mixedRoute, signingAttempted: true }, NOT_RESUMABLE],
    ["a funding leg already broadcast", { ...mixedRoute, state: "FUNDING_BROADCAST" }, NOT_RESUMABLE],
    ["a funding approval no longer issued", { ...mixedRoute, approvalState: "EXPIRED" }, NOT_RESUMABLE],
    ["a payout that is already broadcast", { ...mixedRoute, state: "RESERVE_WITHDRAWAL_BROADCAST" }, NOT_RESUMABLE],
    ["a payout without its customer policy", { ...mixedRoute, direction: "PRIVATE_TO_MAINNET", state: "RESERVE_WITHDRAWAL_PREPARED", authorizationBinding: { ...mixedBinding, routeDirection: "PRIVATE_TO_MAINNET" } }, POLICY_UNAVAILABLE],
    ["a binding of another wallet", { ...mixedRoute, authorizationBinding: { ...mixedBinding, walletId: "another" } }, ORIGINAL_ROUTE_TEXT],
    ["a binding with another amount", { ...mixedRoute, authorizationBinding: { ...mixedBinding, amountSats: "300001" } }, ORIGINAL_ROUTE_TEXT],
    ["another route's record", { ...mixedRoute, id: "33333333-3333-4444-8555-666666666666", routeId: undefined }, ORIGINAL_ROUTE_TEXT],
  ])("refuses %s", async (_name, route, text) => {
    const s = service(route);
    await expect(reviewOriginalRoute(ID, s.deps)).rejects.toThrow(text);
    expect(s.deps.preview).not.toHaveBeenCalled();
  });

  it.each([
    ["a member the wallet did not ask for", (b: Record<string, unknown>) => ({ ...b, extra: "1" }), BINDING_CHANGED_TEXT],
    ["another total", (b: Record<string, unknown>) => ({ ...b, totalDebitSats: "1" }), "balance route authorization binding field totalDebitSats no longer matches preview"],
    ["another tier", (b: Record<string, unknown>) => ({ ...b, tierId: "express" }), "balance route authorization binding field tierId no longer matches preview"],
  ])("stops before anything is signed when the answer carries %s", async (_name, answer, text) => {
    await expect(reviewOriginalRoute(ID, service(mixedRoute, { answer }).deps)).rejects.toThrow(text);
  });
});

describe("authorising a reviewed original route", () => {
  it("reaches the dialog minutes after the review: only the expiry is new", async () => {
    const s = service(mixedRoute);
    const { staged } = await reviewOriginalRoute(ID, s.deps);
    s.advance(7 * 60_000);
    const resumed = await resumeStagedRoute(staged, s.deps);
    expect(resumed.binding.expiresAt).toBe("2026-12-16T10:17:00.000Z");
    expect({ ...resumed.binding, expiresAt: "x" }).toEqual({ ...staged.binding, expiresAt: "x" });
    expect(resumed.answer.challengeId).not.toBe(staged.answer.challengeId);
    expect(resumeContext(resumed)).toMatchObject({ kind: "balanceRoute", bridgeResume: true, continuation: false, record: { id: ID } });
  });

  it.each([
    ["the session is another wallet's", (s: ReturnType<typeof service>) => (s.deps.session = async () => ({ ...session, walletId: "other" })), REVIEW_AGAIN],
    ["the route moved on", (s: ReturnType<typeof service>) => s.set({ ...mixedRoute, state: "FUNDING_BROADCAST" }), ORIGINAL_CHANGED],
    ["the route was signed meanwhile", (s: ReturnType<typeof service>) => s.set({ ...mixedRoute, signingAttempted: true }), ORIGINAL_CHANGED],
    ["the route's binding changed", (s: ReturnType<typeof service>) => s.set({ ...mixedRoute, tierId: "x", authorizationBinding: { ...mixedBinding, prepareNonce: "8f1c0c52-8d0e-4a57-9d1f-0a9b1f6c2e11" } }), BINDING_CHANGED_TEXT],
  ])("refuses when %s", async (_name, change, text) => {
    const s = service(mixedRoute);
    const { staged } = await reviewOriginalRoute(ID, s.deps);
    change(s);
    await expect(resumeStagedRoute(staged, s.deps)).rejects.toThrow(text);
  });

  it("refuses a continuation whose customer policy changed since the review", async () => {
    const s = service({ ...mixedRoute, state: "BRIDGE_CONFIRMED" }, { continued: { state: "RESERVE_WITHDRAWAL_PREPARED", authorization: POLICY } });
    const { staged } = await reviewOriginalRoute(ID, s.deps);
    s.set({ ...mixedRoute, state: "RESERVE_WITHDRAWAL_PREPARED", authorization: `${POLICY} ` });
    await expect(resumeStagedRoute(staged, s.deps)).rejects.toThrow(BINDING_CHANGED_TEXT);
  });
});

function signingDeps(calls: string[]): SigningDeps {
  return {
    native: {
      authorizeSend: vi.fn(async () => (calls.push("authorize_send"), "capability")),
      signAuthorizedTransaction: vi.fn(),
      signAuthorizedApprovedBitcoin: vi.fn(async (envelope) => (calls.push(`sign_approved ${envelope.payloadBase64}`), "signed-psbt")),
      signAuthorizedCanonicalAuthorization: vi.fn(async (policy) => (calls.push(`sign_policy ${policy}`), "policy-signature")),
    },
    post: vi.fn(async (path: string, body: Record<string, unknown>) => {
      calls.push(`POST ${path.replace(ID, "{id}")} ${"tierId" in body ? String(body.tierId) : ""}`.trim());
      if (path.endsWith("/balance-routing/authorization")) return { authorization: "route-token" };
      if (path.endsWith("/authorize")) return { id: ID, state: "CREATED" };
      if (path.endsWith("/bridge-prepare")) return { approvalId: "ap-1", psbt: "psbt", envelope: { payloadBase64: "funding", signatureBase64: "s" } };
      return { id: ID };
    }),
    onServerAuthorization: vi.fn(),
    onRouteCreated: vi.fn(),
    routingPrepareFailed: "prepare failed",
    authorisationUnavailable: "unavailable",
  };
}

describe("signing the legs of a route", () => {
  const answer = { challengeId: "c-1", binding: mixedBinding, bindingHash: "h" };
  const base = { kind: "balanceRoute" as const, session, binding: mixedBinding, answer };

  it.each([
    [
      "a new mixed route: the route is created, then its funding approval signed with the form's tier",
      { ...base, idempotencyKey: "k", selectedTierId: "enhanced" },
      ["authorize_send", "POST /api/balance-routing/authorization", "POST /api/balance-routing/authorize standard", "POST /api/balance-routing/{id}/bridge-prepare enhanced", "sign_approved funding"],
    ],
    [
      "a bridge resume: re-authorized, then the funding approval with the binding's tier",
      { ...base, record: mixedRoute, bridgeResume: true },
      ["authorize_send", "POST /api/balance-routing/authorization", "POST /api/balance-routing/{id}/reauthorize", "POST /api/balance-routing/{id}/bridge-prepare standard", "sign_approved funding"],
    ],
    [
      "a continuation: re-authorized, then the customer policy as received",
      { ...base, record: { ...mixedRoute, state: "RESERVE_WITHDRAWAL_PREPARED", authorization: POLICY }, continuation: true },
      ["authorize_send", "POST /api/balance-routing/authorization", "POST /api/balance-routing/{id}/reauthorize", `sign_policy ${POLICY}`],
    ],
  ])("%s", async (_name, context, expected) => {
    const calls: string[] = [];
    const deps = signingDeps(calls);
    const result = await signPayment(context as AuthorizationContext, "pw", {}, deps);
    expect(calls).toEqual(expected);
    expect(deps.onRouteCreated).toHaveBeenCalledTimes("idempotencyKey" in context ? 1 : 0);
    expect("bridgeApproval" in result && result.bridgeApproval !== undefined).toBe(!("continuation" in context));
  });
});

describe("a mixed route whose funding confirms during the submission", () => {
  it("submits the funding leg once, continues the route and hands a continuation back for the second dialog", async () => {
    const continued = { ...mixedRoute, state: "RESERVE_WITHDRAWAL_PREPARED", authorization: POLICY };
    const reads = [{ ...mixedRoute, state: "FUNDING_BROADCAST" }, { ...mixedRoute, state: "BRIDGE_CONFIRMED" }, continued];
    const posts: string[] = [];
    let pending: unknown = null;
    const deps: SubmissionDeps = {
      post: vi.fn(async (path: string, body: Record<string, unknown>) => {
        posts.push(path.replace(ID, "{id}"));
        if (path.endsWith("/noncustodial/submit")) return { approvalId: "ap-1", state: "BROADCAST", txid: "b".repeat(64) };
        if (path.endsWith("/continue")) return continued;
        return { challengeId: "c-2", binding: body.binding as Record<string, unknown>, bindingHash: "h2" };
      }),
      read: vi.fn(async () => reads.shift() ?? continued),
      assertGuard: () => {},
      lockedSinceSigning: () => false,
      nativeStatus: null,
      writePending: (identity) => (pending = identity),
      acceptAndMove: vi.fn(),
      removePending: vi.fn(),
      setForeground: vi.fn(),
      isForeground: () => true,
      setStatusText: vi.fn(),
      onTrackedApproval: vi.fn(),
      refreshWallet: vi.fn(),
      sleep: async () => {},
      now: () => T0,
      texts: { notSubmitted: "not submitted", routingPrepareFailed: "prepare failed", routingSettlementPending: "settling" },
    };
    const signed: SignedSend = {
      context: { kind: "balanceRoute", session, binding: mixedBinding, answer: { challengeId: "c-1", binding: mixedBinding, bindingHash: "h" } },
      signature: "signed-psbt",
      authorization: "route-token",
      operation: { id: ID, state: "CREATED" },
      bridgeApproval: { approvalId: "ap-1", psbt: "psbt", envelope: { payloadBase64: "funding", signatureBase64: "s" } },
    };
    const figures = { amountSats: "300000", serviceFeeSats: "1000", minerFeeSats: "2030", totalDeductedSats: "303030", feePercent: null, recipient: "bcrt1qdest" };
    const outcome = await submitPayment(signed, figures, deps);
    expect(posts).toEqual(["/api/bitcoin/noncustodial/submit", "/api/balance-routing/{id}/continue", "/api/balance-routing/authorization/preview"]);
    expect(pending).toEqual({ walletId: W, kind: "balanceRoute", operationId: ID });
    expect(deps.removePending).not.toHaveBeenCalled();
    expect(outcome.kind).toBe("continuation");
    if (outcome.kind !== "continuation") return;
    expect(outcome.context).toMatchObject({ kind: "balanceRoute", continuation: true, bridgeResume: false, record: continued });
    const context = outcome.context as Extract<AuthorizationContext, { kind: "balanceRoute" }>;
    expect(context.binding.customerPolicySha256).toBe(await sha256(POLICY));
    expect(context.binding.operationId).toBe(ID);
  });
});

describe("what a failed attempt created", async () => {
  const { PREPARATION_NOT_CLOSED, releaseFailedAttempt } = await import("./authorization/failed-attempt");

  it.each([
    ["no route", null, async () => {}, "nothing", [] as string[]],
    ["a route the service cancels", { id: ID }, async () => {}, "cancelled", [`cancel ${ID}`, "refresh"]],
    ["a route whose cancellation fails", { routeId: ID }, async () => Promise.reject(new Error("offline")), "kept", [`cancel ${ID}`, `adopt ${ID} ${PREPARATION_NOT_CLOSED}`]],
  ])("%s", async (_name, created, cancel, outcome, expected) => {
    const calls: string[] = [];
    const result = await releaseFailedAttempt(created, {
      cancel: async (id) => {
        calls.push(`cancel ${id}`);
        await cancel();
      },
      refreshWallet: () => calls.push("refresh"),
      adopt: (id, text) => calls.push(`adopt ${id} ${text}`),
    });
    expect(result).toBe(outcome);
    expect(calls).toEqual(expected);
  });
});
