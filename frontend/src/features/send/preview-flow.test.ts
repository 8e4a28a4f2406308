import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { offeredTiers } from "./fee-tiers";
import { ReviewedPayment } from "./payment-ids";
import { RevisionMovedError, runMaximum, runPreview, type PreviewDeps } from "./preview-flow";
import { SendStaging } from "./send-staging";

vi.mock("../../session/desktop-session", () => ({
  getDesktopSession: async () => ({ walletId: "wallet-1", deviceId: "d", accessToken: "token-1", mfaComplete: true }),
}));
vi.mock("../../native-bridge/native-wallet", () => ({
  nativeWallet: {
    publicBitcoinAccount: async (network: string) => ({
      network, account_xpub: "tpubX", receive_descriptor: "r", change_descriptor: "c", first_receive_address: "a", first_change_address: "b",
    }),
  },
}));

afterEach(() => vi.unstubAllGlobals());

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const NOW = Date.UTC(2026, 11, 16, 12);
const policy = { version: "3", internalFeeEnabled: true, tiers: offeredTiers(undefined) };
const status = {
  available: true, configuredNetwork: "regtest", chain: "regtest", chainCurrent: true, verificationProgress: 1,
  nonCustodialEnabled: true, nonCustodialSendEnabled: true, nonCustodialReceiveEnabled: true, nonCustodialWatchWalletReady: true,
};

function makeDeps(overrides: Partial<PreviewDeps> = {}): PreviewDeps & { revisionValue: { n: number } } {
  const revisionValue = { n: 0 };
  const deps = {
    locale: "en-US" as const,
    walletId: "wallet-1",
    inDesktop: true,
    values: { transferType: "private" as const, recipient: PRIVATE, amount: "0.001" },
    fundingSource: "private-first" as const,
    maximumMode: false,
    feePolicy: { policy, receivedAt: NOW - 1000 },
    tier: offeredTiers(undefined)[1],
    staging: new SendStaging(),
    reviewed: new ReviewedPayment(),
    revision: () => revisionValue.n,
    writeRecipient: () => {
      revisionValue.n += 1;
    },
    writeAmountSats: () => {},
    guard: async () => {},
    fetchStatus: async () => status,
    refetchSummary: async () => ({ availableSats: "0" }),
    now: () => NOW,
    ...overrides,
  };
  return Object.assign(deps, { revisionValue });
}

const directQuote = { direction: "PRIVATE_TO_PRIVATE", requiresRouting: false, policyVersion: "3" };
const directPreview = {
  transferType: "private", amount: 0.001, amountSats: "100000", recipientAmount: 0.001, feeBps: 100, feePercent: 1,
  serviceFee: 0.00001, serviceFeeSats: "1000", minerFee: 0, minerFeeSats: "0", totalDeducted: 0.00101, totalDeductedSats: "101000",
  estimatedWindow: "up to 1 day", tierName: "Standard", selectedTierId: "standard", completionDelaySeconds: 86400,
  timingText: "Velmorant Private settlement", internalFeeEnabled: true, feeRateGbpMinorPerBtc: "5200000",
  feeExemptionRevision: "1", feeExempt: false, feePolicyVersion: "3",
};

function privateService(): FakeService {
  const service = installFakeService();
  service.on("POST /api/balance-routing/preview", { body: directQuote });
  service.on("POST /api/transfers/preview", (call) => ({
    body: { ...directPreview, amountSats: (call.body as { amountSats: string }).amountSats },
  }));
  return service;
}

function envelopeFor(payload: Record<string, unknown>) {
  return { payloadBase64: btoa(JSON.stringify(payload)), signatureBase64: "c2ln" };
}

const payload = {
  approvalVersion: 1, approvalId: "ap-1", walletId: "wallet-1", network: "regtest", expiresAt: NOW / 1000 + 600,
  outputs: [{ role: "recipient", address: REGTEST, amountSats: 100000 }], change: { amountSats: 5000 },
  minerFeeSats: 282, serviceFeeSats: 0, totalDebitSats: 100282, maximum: 0, policyVersion: 3, tierId: "standard",
};

describe("previewing a payment", () => {
  it("keeps the payment's ids for the same private transfer and draws new ones when the amount changes", async () => {
    const service = privateService();
    const deps = makeDeps();
    const first = await runPreview(deps);
    const ids = deps.reviewed.ids;
    expect(first?.kind).toBe("private");
    expect(first?.preview.feePolicyVersion).toBe("3");
    await runPreview(deps);
    expect(deps.reviewed.ids).toBe(ids);
    await runPreview({ ...deps, values: { ...deps.values, amount: "0.002" } });
    expect(deps.reviewed.ids).not.toBe(ids);
    expect(service.callsTo("POST /api/transfers/preview")[0]!.body).toEqual({
      transferType: "private", amountSats: "100000", feeBps: 100, recipient: PRIVATE, tierId: "standard",
    });
  });

  it("refuses a fee policy received more than 90 seconds ago", async () => {
    privateService();
    await expect(runPreview(makeDeps({ feePolicy: { policy, receivedAt: NOW - 90_001 } }))).rejects.toThrow(
      "The fee policy is unavailable. Try again shortly.",
    );
  });

  it("ends silently when the recipient changes while the service answers", async () => {
    const service = privateService();
    const deps = makeDeps();
    service.on("POST /api/balance-routing/preview", () => {
      deps.revisionValue.n += 1;
      return { body: directQuote };
    });
    await expect(runPreview(deps)).rejects.toBeInstanceOf(RevisionMovedError);
    expect(service.callsTo("POST /api/transfers/preview")).toHaveLength(0);
  });

  it("prepares a client-signed payment when the Private balance is zero", async () => {
    const service = installFakeService();
    service.on("POST /api/bitcoin/noncustodial/account", { body: { registered: true } });
    service.on("POST /api/bitcoin/noncustodial/prepare", { body: { approvalId: "ap-1", psbt: "cHNidP8=", envelope: envelopeFor(payload) } });
    const deps = makeDeps({ values: { transferType: "bitcoin", recipient: REGTEST, amount: "0.001" } });
    const outcome = await runPreview(deps);
    expect(outcome?.kind).toBe("bitcoinClient");
    expect(outcome?.preview.totalDeductedSats).toBe("100282");
    expect(deps.staging.preparedApproval?.approval.approvalId).toBe("ap-1");
    expect(deps.staging.approvalState).toEqual({ approvalId: "ap-1", state: "ISSUED", txid: null, expiresAt: new Date(NOW + 600_000).toISOString() });
    expect(service.callsTo("POST /api/bitcoin/noncustodial/prepare")[0]!.body).toEqual({
      recipient: REGTEST, amountSats: "100000", tierId: "standard", policyVersion: "3",
    });
    // A second preview of the same payment reuses the approval.
    await runPreview(deps);
    expect(service.callsTo("POST /api/bitcoin/noncustodial/prepare")).toHaveLength(1);
  });

  it.each([
    ["another wallet's approval", { walletId: "wallet-2" }, "The approval belongs to a different wallet."],
    ["a service-fee output", { outputs: [...payload.outputs, { role: "service_fee", address: REGTEST, amountSats: 10 }] },
      "Mainnet-only payments cannot include a Velmorant Private service fee. Request a fresh quote from the updated server."],
    ["another network", { network: "signet" }, "The approval belongs to a different wallet."],
  ])("cancels %s", async (_name, change, message) => {
    const service = installFakeService();
    service.on("POST /api/bitcoin/noncustodial/account", { body: {} });
    service.on("POST /api/bitcoin/noncustodial/prepare", { body: { approvalId: "ap-1", psbt: "cHNidP8=", envelope: envelopeFor({ ...payload, ...change }) } });
    service.on("POST /api/bitcoin/noncustodial/approvals/ap-1/cancel", { body: {} });
    const deps = makeDeps({ values: { transferType: "bitcoin", recipient: REGTEST, amount: "0.001" } });
    await expect(runPreview(deps)).rejects.toThrow(message);
    expect(service.callsTo("POST /api/bitcoin/noncustodial/approvals/ap-1/cancel")).toHaveLength(1);
    expect(deps.staging.preparedApproval).toBeUndefined();
  });

  it("answers the maximum-unavailable text with a Private balance, before preparing anything", async () => {
    const service = installFakeService();
    const deps = makeDeps({ values: { transferType: "bitcoin", recipient: REGTEST, amount: "" }, refetchSummary: async () => ({ availableSats: "5" }) });
    await expect(runMaximum(deps)).rejects.toThrow(
      "Maximum is unavailable while you have a Private balance. Enter an amount to use Private first and check all applicable fees.",
    );
    expect(service.calls).toHaveLength(0);
  });
});
