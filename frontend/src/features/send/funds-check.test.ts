import { describe, expect, it } from "vitest";
import { ApiRuntimeError } from "../../api/api-runtime";
import { composeFingerprint } from "./compose-fingerprint";
import { FUNDS_CHECK_CODE_TEXT } from "./funds-check-codes";
import { fundsCheckErrorText, fundsCheckFailureMessage } from "./funds-check-error";
import { fundsNoticeKind } from "./funds-notice-kind";

function serviceError(code: string | undefined, message: string, status?: number, kind: ApiRuntimeError["kind"] = "REQUEST_REJECTED") {
  return new ApiRuntimeError(kind, message, { endpoint: "/balance-routing/preview", status, payload: code === undefined ? {} : { code } });
}

describe("funds-check error text", () => {
  it.each([
    ["a plain error", new Error("boom"), "The funds and fees check could not be completed. Retry the check or authenticate this wallet again."],
    ["unreachable", serviceError("SEND_INSUFFICIENT_FUNDS", "x", undefined, "API_UNREACHABLE"),
      "Velmorant could not connect securely to check funds and fees. Check your connection and retry."],
    ["unexpected content", serviceError(undefined, "x", 200, "UNEXPECTED_CONTENT_TYPE"),
      "The server returned an unexpected response. Retry the funds and fees check or contact support."],
    ["readiness with reasons in fixed order", serviceError("SEND_READINESS_UNAVAILABLE",
      "Bitcoin withdrawals are paused; the Bitcoin node is not synchronized"),
      "Cannot prepare this Bitcoin send: the Bitcoin node is not synchronized; Bitcoin withdrawals are paused. Retry later or contact support."],
    ["readiness without a reason", serviceError("SEND_READINESS_UNAVAILABLE", "later"),
      "Bitcoin withdrawal readiness could not be verified. Retry later or contact support."],
    ["minimum of one digit", serviceError("SEND_AMOUNT_TOO_SMALL", "Too small. Minimum for this address: 5 sats."),
      "The recipient amount is below this address's Bitcoin minimum of 5 sats. Increase the amount and allow for fees."],
    ["minimum of six digits", serviceError("SEND_AMOUNT_TOO_SMALL", "Minimum for this address: 123456 sats."),
      "The recipient amount is below this address's Bitcoin minimum of 123456 sats. Increase the amount and allow for fees."],
    ["minimum of seven digits", serviceError("SEND_AMOUNT_TOO_SMALL", "Minimum for this address: 1234567 sats."),
      "The recipient amount is below this address's Bitcoin minimum. Increase the amount and allow for fees."],
    ["minimum with a leading zero", serviceError("SEND_AMOUNT_TOO_SMALL", "Minimum for this address: 0546 sats."),
      "The recipient amount is below this address's Bitcoin minimum. Increase the amount and allow for fees."],
    ["an inherited key is no code", serviceError("toString", "x", 500),
      "The server could not verify spendable funds and fees (HTTP 500). Retry the check or contact support."],
    ["reserve message", serviceError(undefined, "Reserve backing cannot produce a relayable withdrawal", 409),
      FUNDS_CHECK_CODE_TEXT.SEND_RESERVE_UNAVAILABLE],
    ["reserve fee rate", serviceError(undefined, "Reserve fee rate exceeds signer policy", 409),
      "The Bitcoin network fee exceeds the current withdrawal limit. Retry when fees are lower."],
    ["reserve quote", serviceError(undefined, "Reserve fee quote did not converge", 409),
      "A reliable Bitcoin withdrawal fee could not be calculated. Retry later or contact support."],
    ["401", serviceError(undefined, "no", 401), "Authenticate this wallet again before checking funds and fees."],
    ["403", serviceError(undefined, "no", 403), "The server has not permitted this funds and fees check. Authenticate again or contact support."],
    ["423", serviceError(undefined, "no", 423), "This wallet is frozen. Contact support before sending."],
    ["other status", serviceError(undefined, "no", 502), "The server could not verify spendable funds and fees (HTTP 502). Retry the check or contact support."],
    ["no status", serviceError(undefined, "no"), "The server could not verify spendable funds and fees. Retry the check or contact support."],
    ["status out of range", serviceError(undefined, "no", 600), "The server could not verify spendable funds and fees. Retry the check or contact support."],
  ])("%s", (_name, error, text) => {
    expect(fundsCheckErrorText(error)).toBe(text);
  });

  it.each(Object.entries(FUNDS_CHECK_CODE_TEXT))("code %s has its text", (code, text) => {
    expect(fundsCheckErrorText(serviceError(code, "anything", 400))).toBe(text);
  });

  it("names missing verified outputs for the live check", () => {
    expect(fundsCheckFailureMessage(serviceError(undefined, "Payment failed: No Verified UTXOs are available", 409), "en-US")).toBe(
      "No verified spendable Bitcoin outputs are available. Wait for pending transactions to confirm, then retry the funds check.",
    );
    expect(fundsCheckFailureMessage(new Error("no verified UTXOs are available"), "en-US")).toBe(fundsCheckErrorText(new Error("x")));
  });
});

describe("funds-notice kind", () => {
  it.each([
    ["No verified UTXOs are available.", undefined, "none"],
    ["no verified spendable bitcoin outputs are available", undefined, "none"],
    ["  no verified UTXOs are available for this wallet ", undefined, "none"],
    ["no verified UTXOs are availableX", undefined, undefined],
    ["No spendable confirmed Bitcoin is available to cover this payment.", undefined, "insufficient"],
    ["Insufficient verified funds", undefined, "insufficient"],
    ["insufficient available balance.", undefined, "insufficient"],
    ["Insufficient private balance for route", undefined, "insufficient"],
    ["insufficient fundsy", undefined, undefined],
    ["Not enough funds", undefined, "insufficient"],
    ["not enough spendable Bitcoin.", undefined, "insufficient"],
    ["not enough available funds", undefined, "insufficient"],
    ["not enough time", undefined, undefined],
    ["The wallet has insufficient funds", undefined, undefined],
    ["Service declined", "SEND_INSUFFICIENT_FUNDS", "insufficient"],
    ["Service declined", "SEND_QUOTE_CHANGED", undefined],
  ])("%j (code %s) is %s", (message, code, kind) => {
    expect(fundsNoticeKind(serviceError(code, message, 409))).toBe(kind);
  });

  it("classifies other errors by message only, and nothing else", () => {
    expect(fundsNoticeKind(new Error("Insufficient funds"))).toBe("insufficient");
    expect(fundsNoticeKind("Insufficient funds")).toBeUndefined();
  });
});

describe("composeFingerprint", () => {
  const inputs = {
    walletId: "w1",
    type: "bitcoin" as const,
    recipient: "  bcrt1qxyz ",
    amount: "0.1",
    tierId: "standard",
    policyVersion: "7",
    externalFundingSource: "private-first" as const,
  };
  it("is the compact JSON of the inputs in fixed order, recipient trimmed", () => {
    expect(composeFingerprint(inputs)).toBe(
      '{"walletId":"w1","type":"bitcoin","recipient":"bcrt1qxyz","amount":"0.1","tierId":"standard","policyVersion":"7","externalFundingSource":"private-first"}',
    );
  });
  it.each([["walletId", "w2"], ["amount", "0.10"], ["tierId", "economy"], ["policyVersion", "8"], ["externalFundingSource", "mainnet-only"]])(
    "changes with %s",
    (field, value) => {
      expect(composeFingerprint({ ...inputs, [field]: value })).not.toBe(composeFingerprint(inputs));
    },
  );
});
