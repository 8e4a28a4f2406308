import { describe, expect, it } from "vitest";
import { amountLine } from "./amount-line";
import { toNativeTransactionIntent } from "../../native-bridge/native-wallet";
import { buildTransactionIntent, INTENT_LIFETIME_MS } from "./authorize-flow";
import { composeSchema } from "./compose-schema";
import { sendScreenKey } from "./send-page";
import type { TransferPreview } from "./transfer-preview";

const valid = { transferType: "private", amount: "0.001", recipient: "velmo1abc", feeTierId: undefined };

function messages(values: Record<string, unknown>): string[] {
  const result = composeSchema.safeParse({ ...valid, ...values });
  return result.success ? [] : result.error.issues.map((issue) => issue.message);
}

describe("compose form checks", () => {
  it.each([
    ["0.000000001", "txPositiveAmount"],
    ["", "txPositiveAmount"],
    ["-1", "txPositiveAmount"],
    ["0", "txMinimumAmount"],
    ["0.00000000", "txMinimumAmount"],
    ["21000000.00000001", "txMaximumSupply"],
  ])("refuses the amount %j with %s", (amount, key) => {
    expect(messages({ amount })).toEqual([key]);
  });

  it("accepts the whole supply", () => {
    expect(messages({ amount: "21000000" })).toEqual([]);
  });

  it.each([
    ["", "txRecipientRequired"],
    ["   ", "txRecipientRequired"],
    ["velmo1\u202Eabc", "Destination contains unsupported bidirectional control characters."],
    ["bcrt1q\u2066x", "Destination contains unsupported bidirectional control characters."],
  ])("refuses the recipient %j", (recipient, message) => {
    expect(messages({ recipient })).toEqual([message]);
  });
});

describe("the line under the amount", () => {
  const rates = [
    { currency: "USD", rateMinorPerBtc: "6500000", timestamp: "2026-12-16T09:05:00.000Z", stale: true },
    { currency: "JPY", rateMinorPerBtc: "975000000", timestamp: "2026-12-16T09:05:00.000Z", stale: false },
  ];

  it("shows the indicative fiat value with the rate's time and staleness in BTC entry", () => {
    const line = amountLine({ locale: "en-US", entryCurrency: "BTC", preferredFiat: "USD", amount: "0.001", rates })!;
    expect(line.startsWith("$65.00 indicative · Indicative Bitcoin market rate · Updated ")).toBe(true);
    expect(line.endsWith(" · Stale")).toBe(true);
  });

  it("shows the BTC amount and sats in fiat entry", () => {
    const line = amountLine({ locale: "en-US", entryCurrency: "JPY", preferredFiat: "USD", amount: "0.00123456", rates })!;
    expect(line.startsWith("0.00123456 BTC · 123,456 sats · Indicative Bitcoin market rate")).toBe(true);
    expect(line).not.toContain("Stale");
  });

  it("says the fiat value is unavailable without rates or without the preferred currency's rate", () => {
    expect(amountLine({ locale: "en-US", entryCurrency: "BTC", preferredFiat: "USD", amount: "1", rates: undefined })).toBe("Fiat value unavailable");
    expect(amountLine({ locale: "en-US", entryCurrency: "BTC", preferredFiat: "EUR", amount: "1", rates })).toBe("Fiat value unavailable");
    expect(amountLine({ locale: "en-US", entryCurrency: "BTC", preferredFiat: "USD", amount: "", rates })).toBeUndefined();
  });
});

describe("the send screen's key", () => {
  it("joins wallet, mode, permission and query so a change of any starts afresh", () => {
    expect(sendScreenKey("w1", false, 3, "to=x")).toBe("w1:false:3:to=x");
    expect(sendScreenKey(null, true, 0, "")).toBe("locked:true:0:");
  });
});

describe("the private transfer's intent", () => {
  const preview = {
    feeBps: 100, selectedTierId: "standard", completionDelaySeconds: 86400, timingText: "Velmorant Private settlement",
    internalFeeEnabled: true, serviceFeeSats: "1000", feeRateGbpMinorPerBtc: "5200000", feeExemptionRevision: "1",
    feeExempt: false, feePolicyVersion: "3",
  } as TransferPreview;
  const ids = { paymentIntentId: "p-1", idempotencyKey: "i-1", nonce: "n-1" };

  it("takes the previewed terms and the payment's ids, valid for 15 minutes", () => {
    const now = Date.UTC(2026, 11, 16, 12, 0, 0, 5);
    const intent = buildTransactionIntent("wallet-1", "velmo1abc", "100000", preview, ids, now);
    expect(intent).toEqual({
      protocolVersion: 1, network: "velmorant-test", senderWalletId: "wallet-1", recipient: "velmo1abc", amountSats: "100000",
      feeBps: 100, tierId: "standard", completionDelaySeconds: 86400, timingText: "Velmorant Private settlement",
      internalFeeEnabled: true, serviceFeeSats: "1000", feeRateGbpMinorPerBtc: "5200000", feeExemptionRevision: "1",
      feeExempt: false, feePolicyVersion: "3", paymentIntentId: "p-1", nonce: "n-1",
      issuedAt: "2026-12-16T12:00:00.005Z", expiresAt: "2026-12-16T12:15:00.005Z",
    });
    expect(INTENT_LIFETIME_MS).toBe(900_000);
  });

  it("leaves the exemption pair out when the preview has none, as the native side renders it", () => {
    const { feeExemptionRevision: _revision, feeExempt: _exempt, ...plain } = preview;
    const intent = buildTransactionIntent("wallet-1", "velmo1abc", "100000", plain as TransferPreview, ids, 0);
    expect(intent).toBeDefined();
    expect(Object.keys(intent!)).toHaveLength(17);
    expect(intent).not.toHaveProperty("feeExemptionRevision");
    expect(intent).not.toHaveProperty("feeExempt");
    expect(Object.keys(toNativeTransactionIntent(intent!))).not.toContain("fee_exemption_revision");
    // Half a pair is no intent at all.
    expect(buildTransactionIntent("wallet-1", "velmo1abc", "100000", { ...plain, feeExempt: true } as TransferPreview, ids, 0)).toBeUndefined();
    expect(buildTransactionIntent("wallet-1", "velmo1abc", "100000", { ...plain, feeExemptionRevision: "1" } as TransferPreview, ids, 0)).toBeUndefined();
  });

  // A line feed in a text would let two intents share one signed text: every text member is
  // refused with any control character, before anything reaches the service or the native side.
  const controls = ["\u0000", "\t", "\n", "\r", "\u001f", "\u007f"];
  it.each(controls)("refuses %j in any text member", (control) => {
    const build = (walletId: string, recipient: string, p: TransferPreview, i: typeof ids) =>
      buildTransactionIntent(walletId, recipient, "100000", p, i, 0);
    expect(build("wallet-1", "velmo1abc", preview, ids)).toBeDefined();
    expect(build(`wallet-1${control}`, "velmo1abc", preview, ids)).toBeUndefined();
    expect(build("wallet-1", `velmo1abc${control}amount_sats=1`, preview, ids)).toBeUndefined();
    expect(build("wallet-1", "velmo1abc", preview, { ...ids, paymentIntentId: `P-1${control}nonce=N-1` })).toBeUndefined();
    expect(build("wallet-1", "velmo1abc", preview, { ...ids, nonce: `${control}n-1` })).toBeUndefined();
    for (const member of ["selectedTierId", "timingText", "serviceFeeSats", "feeRateGbpMinorPerBtc", "feeExemptionRevision", "feePolicyVersion"]) {
      const value = String((preview as unknown as Record<string, unknown>)[member]);
      expect(build("wallet-1", "velmo1abc", { ...preview, [member]: `${value}${control}` } as TransferPreview, ids)).toBeUndefined();
    }
  });
  it("keeps text outside the control range", () => {
    expect(buildTransactionIntent("wallet-1", "velmo1abc", "100000", { ...preview, timingText: "Velmorant \u0080 \u2028 settlement" }, ids, 0)).toBeDefined();
  });
});
