import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeService } from "../../testing/fake-service";
import type { ReviewedRoute } from "./authorization-context";
import { runAuthorization, type AuthorizeDeps } from "./authorize-flow";
import { SendStaging } from "./send-staging";
import type { TransferPreview } from "./transfer-preview";

vi.mock("../../session/desktop-session", () => ({
  getDesktopSession: async () => ({ walletId: "wallet-1", deviceId: "d", accessToken: "token-1", mfaComplete: true }),
}));

afterEach(() => vi.unstubAllGlobals());

const preview = {
  transferType: "private", amountSats: "100000", feeBps: 100, serviceFeeSats: "1000", totalDeductedSats: "101000",
  selectedTierId: "standard", completionDelaySeconds: 86400, timingText: "Velmorant Private settlement", internalFeeEnabled: true,
  feeRateGbpMinorPerBtc: "5200000", feeExemptionRevision: "1", feeExempt: false, feePolicyVersion: "3",
} as TransferPreview;

function deps(staging: SendStaging, overrides: Partial<AuthorizeDeps> = {}): AuthorizeDeps {
  return {
    locale: "en-US",
    inDesktop: true,
    preview,
    form: { transferType: "private", recipient: "velmo1abc", amount: "0.001" },
    status: undefined,
    staging,
    paymentIds: { paymentIntentId: "p", idempotencyKey: "i", nonce: "n" },
    guard: async () => {},
    now: () => Date.UTC(2026, 11, 16, 12),
    ...overrides,
  };
}

const privateBinding = {
  kind: "private", recipient: "velmo1abc", amountSats: "100000", feeBps: 100, policyVersion: "3", serviceFeeSats: "1000",
  totalDebitSats: "101000", feeExemptionRevision: "1", feeExempt: false,
};

describe("the binding preview before the authorization dialog", () => {
  it("hands a private transfer's exact binding to the dialog", async () => {
    const service = installFakeService();
    service.on("POST /api/bitcoin/send-authorization/preview", { body: { challengeId: "c-1", binding: privateBinding, bindingHash: "h" } });
    const staging = new SendStaging();
    const handoff = await runAuthorization(deps(staging));
    expect(handoff.context.kind).toBe("private");
    expect(handoff.bindingAnswer.challengeId).toBe("c-1");
    const [call] = service.callsTo("POST /api/bitcoin/send-authorization/preview");
    expect(call!.body).toMatchObject({ kind: "PRIVATE", feePolicyVersion: "3", intent: { amountSats: "100000", paymentIntentId: "p", nonce: "n" } });
    expect(staging.bindingAnswer?.challengeId).toBe("c-1");
  });

  it.each([
    ["totalDebitSats", "101001"],
    ["recipient", "velmo1abd"],
    ["feeBps", 99],
    ["policyVersion", "4"],
    ["serviceFeeSats", "999"],
    ["feeExempt", true],
  ])("cancels the challenge and opens nothing when the binding's %s differs", async (field, value) => {
    const service = installFakeService();
    service.on("POST /api/bitcoin/send-authorization/preview", {
      body: { challengeId: "c-2", binding: { ...privateBinding, [field]: value }, bindingHash: "h" },
    });
    service.on("POST /api/bitcoin/send-authorization/c-2/cancel", { body: {} });
    const staging = new SendStaging();
    await expect(runAuthorization(deps(staging))).rejects.toThrow("The approval no longer matches the transfer. Review it again.");
    expect(service.callsTo("POST /api/bitcoin/send-authorization/c-2/cancel")).toHaveLength(1);
    expect(staging.bindingAnswer).toBeUndefined();
  });

  it("answers that the authorisation expired when a routed preview lost its reviewed route", async () => {
    installFakeService();
    const routed = { ...preview, selectedTierId: "balance-routing" };
    await expect(runAuthorization(deps(new SendStaging(), { preview: routed }))).rejects.toThrow(
      "The authorization expired. Review the transfer again.",
    );
  });

  it("refuses a route binding answered with another prepare nonce before any dialog", async () => {
    const service = installFakeService();
    const quote = {
      direction: "PRIVATE_TO_MAINNET", network: "regtest", destination: "bcrt1qx", amountSats: "1000", serviceFeeSats: "10",
      tierId: "standard", minerFeeSats: "200", totalRequiredSats: "1210", policyVersion: "3", privateContributionSats: "0",
    };
    const binding = {
      routeDirection: "PRIVATE_TO_MAINNET", network: "regtest", recipient: "bcrt1qx", amountSats: "1000", serviceFeeSats: "10",
      tierId: "standard", maxFeeSats: "200", totalDebitSats: "1210", policyVersion: "3", prepareNonce: "n-1",
      expiresAt: "2026-12-16T12:15:00.000Z", kind: "balance_route", walletId: "wallet-1", networkFeeSats: "200",
    };
    service.on("POST /api/bitcoin/send-authorization/preview", {
      body: { challengeId: "c-3", binding: { ...binding, prepareNonce: "n-2" }, bindingHash: "h" },
    });
    const staging = new SendStaging();
    staging.reviewedRoute = { quote, binding } as ReviewedRoute;
    const routed = { ...preview, selectedTierId: "balance-routing", transferType: "bitcoin" as const };
    await expect(runAuthorization(deps(staging, { preview: routed }))).rejects.toThrow(
      "balance route authorization binding field prepareNonce no longer matches preview",
    );
    expect(service.callsTo("POST /api/bitcoin/send-authorization/preview")[0]!.body).toMatchObject({ kind: "BALANCE_ROUTE", feePolicyVersion: "3" });
  });
});
