// The money messages in every language: each message a payment check raises, and each funds-check
// text (codes, rules, readiness and quote reasons), has its own text in every locale; English stays
// exactly as the checks raise it.

import { beforeAll, describe, expect, it } from "vitest";
import { ApiRuntimeError } from "../../../api/api-runtime";
import { SUPPORTED_LOCALES, type Locale } from "../../../i18n/locales";
import { loadLocaleTables } from "../../../i18n/registry";
import { fundsCheckErrorText } from "../funds-check-error";
import { FUNDS_CHECK_CODE_KEYS, FUNDS_CHECK_CODE_TEXT } from "../funds-check-codes";
import { fundsCheckTable, fundsCheckText, localizedFundsMessage } from "../funds-check-texts";
import { QUOTE_REASONS } from "../quote-verification";
import * as failedAttempt from "../authorization/failed-attempt";
import * as paymentGuard from "../authorization/payment-guard";
import * as signPayment from "../authorization/sign-payment";
import * as submitPayment from "../authorization/submit-payment";
import { PAYMENT_GUARD_TEXT } from "../send-screen";
import * as acceptance from "./acceptance";
import * as clientReceipt from "./client-signed-receipt";
import * as routeMonitor from "./monitors/route-monitor";
import * as walletRead from "./monitors/wallet-read";
import { localizedPaymentMessage, paymentMessageTable } from "./payment-message-texts";
import * as records from "./payment-records";
import * as presentation from "./presentation-policy";
import * as routeReceipts from "./route-receipts";
import * as context from "./send-payment-context";
import * as statusCheck from "./status-check";

const TRANSLATED = SUPPORTED_LOCALES.filter((locale): locale is Locale => locale !== "en-US" && locale !== "en-CA");

// every English message the payment checks raise, as their modules export them
const RAISED: readonly string[] = [
  acceptance.OTHER_WALLET, acceptance.IDENTITY_CHANGED, acceptance.ROUTE_UNKNOWN, acceptance.NOT_ACCEPTED,
  acceptance.FOREGROUND_CHANGED, acceptance.FOREGROUND_CHANGED_RETAINED,
  records.PENDING_UNREADABLE, records.PENDING_INVALID, records.ANOTHER_PENDING, records.HISTORY_UNREADABLE, records.BROADCAST_UNREADABLE,
  statusCheck.RESPONSE_IDENTITY, statusCheck.STATUS_MISSING, statusCheck.STATUS_UNKNOWN, statusCheck.NOT_FOUND_TEXT,
  routeReceipts.COMPLETED_IDENTITY, routeReceipts.COMPLETED_NOT_VERIFIED, routeReceipts.COMPLETED_NO_AMOUNT,
  clientReceipt.RECEIPT_NOT_VERIFIED, clientReceipt.RECEIPT_DETAILS_UNAVAILABLE, clientReceipt.RECEIPT_DETAILS_CHANGED,
  clientReceipt.RECEIPT_AMOUNTS_INVALID, clientReceipt.RECEIPT_ECONOMICS_INVALID,
  presentation.PRESENTATION_IDENTITY, presentation.PRESENTATION_DIRECTION, presentation.PRESENTATION_TIME,
  presentation.PRESENTATION_POLICY, presentation.REMAINS_ON_SEND, presentation.PRESENTATION_FOREGROUND_CHANGED,
  routeMonitor.ROUTE_OTHER_WALLET, routeMonitor.EXISTING_PAYMENT_PENDING, routeMonitor.ROUTE_CHECK_FAILED,
  walletRead.WALLET_AUTHORIZATION_CHANGED,
  context.MUST_CHECK_TEXT, context.SELECT_FROM_ACTIVITY, context.ANOTHER_NEEDS_VERIFICATION, context.UNABLE_TO_VERIFY,
  context.CHECK_OTHER_WALLET, context.CHECK_FAILED, context.RETRYING_TEXT, context.ACTIVE_WALLET_CHANGED, context.FOREGROUND_CHANGED,
  context.ROUTE_STILL_PENDING, context.CANCELLATION_UNCONFIRMED, context.PRESENTATION_CHANGED,
  submitPayment.LOCK_INVALIDATED, submitPayment.IDENTITY_UNAVAILABLE, submitPayment.SUBMITTING_TEXT,
  submitPayment.FOREGROUND_PAYMENT_CHANGED, submitPayment.UNVERIFIED_AFTER_WRITE, failedAttempt.PREPARATION_NOT_CLOSED,
  paymentGuard.NORMAL_PAYMENTS_UNAVAILABLE, PAYMENT_GUARD_TEXT, signPayment.ORIGINAL_IDENTITY_UNAVAILABLE,
];

function serviceError(code: string, message: string, status: number) {
  return new ApiRuntimeError("REQUEST_REJECTED", message, { endpoint: "/balance-routing/preview", status, payload: { code } });
}

function thrownBy(run: () => unknown): string {
  try {
    run();
  } catch (error) {
    return (error as Error).message;
  }
  throw new Error("nothing thrown");
}

beforeAll(async () => {
  await Promise.all(TRANSLATED.map((locale) => loadLocaleTables(locale)));
});

describe("payment messages", () => {
  it("hold every message the checks raise, in English exactly as raised", () => {
    const english = new Set(Object.values(paymentMessageTable.english));
    expect(RAISED.filter((text) => !english.has(text))).toEqual([]);
    // the completed receipt names the field it found invalid
    const identity = { walletId: "w", operationId: "11111111-1111-4111-8111-111111111111", kind: "balanceRoute" } as const;
    const record = { id: identity.operationId, state: "COMPLETED", amountSats: "1", serviceFeeSats: "0", minerFeeSats: "x", totalDebitSats: "1" };
    const invalid = thrownBy(() => routeReceipts.completedRouteReceipt(record, identity));
    expect(invalid).toBe(paymentMessageTable.english.completedInvalidNetworkFee);
  });

  it.each(TRANSLATED.map((locale) => [locale]))("are in %s's own words, and English stays English", (locale) => {
    for (const text of RAISED) {
      const shown = localizedPaymentMessage(locale, text);
      expect(shown, text).not.toBe(text);
      expect(shown.trim()).not.toBe("");
      expect(localizedPaymentMessage("en-US", text)).toBe(text);
    }
    expect(localizedPaymentMessage(locale, "A text of the service")).toBe("A text of the service");
  });
});

describe("funds-check texts", () => {
  it("keep each code's English text, and hold every reason a quote is refused for", () => {
    expect(FUNDS_CHECK_CODE_TEXT.WALLET_FROZEN).toBe("This wallet is frozen. Contact support before sending.");
    expect(Object.keys(FUNDS_CHECK_CODE_KEYS)).toHaveLength(25);
    const english = new Set(Object.values(fundsCheckTable.english));
    expect(Object.values(QUOTE_REASONS).filter((reason) => !english.has(reason))).toEqual([]);
    expect(localizedFundsMessage("en-US", QUOTE_REASONS.privateBalance)).toBe(QUOTE_REASONS.privateBalance);
    expect(localizedFundsMessage("de", QUOTE_REASONS.privateBalance)).toBe("Das ausgebbare Velmorant-Private-Guthaben reicht nicht aus.");
    expect(localizedFundsMessage("de", "A text of the service")).toBe("A text of the service");
  });

  it.each(TRANSLATED.map((locale) => [locale]))("are in %s's own words for every code and rule", (locale) => {
    for (const code of Object.keys(FUNDS_CHECK_CODE_KEYS)) {
      const error = serviceError(code, "anything", 400);
      expect(fundsCheckErrorText(error, locale), code).not.toBe(FUNDS_CHECK_CODE_TEXT[code]);
    }
    for (const key of Object.keys(fundsCheckTable.english) as Array<keyof typeof fundsCheckTable.english>) {
      expect(fundsCheckText(locale, key), key).not.toBe(fundsCheckTable.english[key]);
    }
  });

  it("joins the service's readiness reasons in the reader's language", () => {
    const error = serviceError("SEND_READINESS_UNAVAILABLE", "Bitcoin withdrawals are paused; the Bitcoin node is unavailable", 503);
    expect(fundsCheckErrorText(error)).toBe(
      "Cannot prepare this Bitcoin send: the Bitcoin node is unavailable; Bitcoin withdrawals are paused. Retry later or contact support.",
    );
    expect(fundsCheckErrorText(error, "de")).toBe(
      "Diese Bitcoin-Sendung kann nicht vorbereitet werden: der Bitcoin-Knoten ist nicht verfügbar; Bitcoin-Auszahlungen sind pausiert. Versuchen Sie es später erneut oder wenden Sie sich an den Support.",
    );
  });
});
