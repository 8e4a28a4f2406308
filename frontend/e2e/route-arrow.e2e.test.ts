// Routes as the reader sees them, in the real window against the stand-in wallet service: the
// preview of a route the service signs names its figures as a maximum debit and a network fee
// limit before anything is authorised (English and Arabic), and in Arabic and Persian the route
// line of the pending card and of the receipt runs from the payment's source to its target as a
// right-to-left reader reads it, for both directions (Bitcoin → Private, Private → Bitcoin), with
// the locale's own unit word on every figure. Each payment is signed by the native core.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet, openSendPage, refreshRouteUnless, registerBitcoinAccount, sendForm } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byTestId, visible, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";
import { bitcoinWord, receiptTable } from "../src/features/send/screens/receipt-texts";
import { englishTables } from "../src/i18n/tables";
import * as arabic from "../src/i18n/locales/ar";
import * as persian from "../src/i18n/locales/fa";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Arrow-Horse-Battery-9";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";

/** Each locale's words the screens must show, from its own tables. */
function words(tables: { units: { sats: string } }, receipt: { maxDebit: string; networkFeeLimit: string }, locale: string) {
  return { maxDebit: receipt.maxDebit, feeLimit: receipt.networkFeeLimit, bitcoin: bitcoinWord(locale), unit: tables.units.sats };
}
const WORDS = {
  "en-US": words(englishTables, receiptTable.english, "en-US"),
  ar: words(arabic.tables, arabic.features.receipt, "ar"),
  fa: words(persian.tables, persian.features.receipt, "fa"),
} as const;
type Shown = keyof typeof WORDS;

/** A route line as drawn: its direction, text and where each isolated side stands. */
interface DrawnRoute {
  direction: string;
  text: string;
  sides: Array<{ text: string; left: number; right: number }>;
}

const DRAWN_ROUTE = `
  const line = arguments[0];
  const sides = [...line.querySelectorAll(":scope > bdi")].map((side) => {
    const box = side.getBoundingClientRect();
    return { text: side.textContent, left: box.left, right: box.right };
  });
  return { direction: getComputedStyle(line).direction, text: line.textContent, sides };
`;

/**
 * Where a figure's number and its unit word stand: the left edge of the number's first digit and of
 * the unit word's first letter (of the first figure with that word under the element).
 */
const FIGURE_ORDER = `
  const [root, unit] = arguments;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const edge = (node, index) => {
    const range = document.createRange();
    range.setStart(node, index);
    range.setEnd(node, index + 1);
    return range.getBoundingClientRect().left;
  };
  let number;
  for (let node = walker.nextNode(); node !== null; node = walker.nextNode()) {
    const text = node.textContent;
    const digit = text.search(/[0-9]/);
    if (digit >= 0 && number === undefined) number = { node, digit };
    const at = text.indexOf(unit);
    if (at >= 0 && number !== undefined) return { number: edge(number.node, number.digit), unit: edge(node, at) };
    if (at >= 0) number = undefined;
  }
  return null;
`;

describe("route lines and route figures", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId = "";
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const { shown, screenshot, clickEnabled, compose, fundsCheck, openVaultDialog } = sendForm(() => session.driver, "route-arrow");
  const gone = (id: string, what: string) => waitUntil(async () => (await visible(session.driver, byTestId(id))) === undefined, what, 60_000);

  /** The send page in the locale and theme, in a fresh service session that reads them. */
  async function openSendIn(locale: Shown, theme: "light" | "dark") {
    await control("preferences", { walletId, language: locale, theme });
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await waitUntil(async () => (await script<string>("return document.documentElement.lang;")) === locale, `the page in ${locale}`, 60_000);
    await waitUntil(async () => (await script<string>("return document.documentElement.style.colorScheme;")) === theme, `the ${theme} theme`, 60_000);
    await shown("compose-form", "the compose form", 60_000);
  }

  /** The vault dialog: the password typed and confirmed, the dialog gone. */
  async function authorizeInDialog() {
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorize")))?.isEnabled(), "the dialog to be ready", 60_000);
    await (await shown("vault-password", "the vault password field")).sendKeys(PASSWORD);
    await clickEnabled("vault-authorize");
    await gone("vault-authorization-dialog", "the dialog to close");
  }

  /** The label of a preview row. */
  const rowLabel = async (id: string) => (await (await shown(id)).findElement({ css: "dt" })).getText();

  /**
   * The route line under this test id runs from its sources to its target as the locale reads:
   * in a right-to-left locale every source stands right of the target and the arrow points left.
   */
  async function expectRoute(id: string, locale: Shown, sources: readonly string[], target: string) {
    const drawn = await script<DrawnRoute>(DRAWN_ROUTE, await shown(id));
    const rtl = locale !== "en-US";
    expect(drawn.direction).toBe(rtl ? "rtl" : "ltr");
    expect(drawn.sides.map((side) => side.text)).toEqual([...sources, target]);
    expect(drawn.text).toContain(rtl ? "\u2190" : "\u2192");
    expect(drawn.text).not.toContain(rtl ? "\u2192" : "\u2190");
    const end = drawn.sides.at(-1)!;
    for (const source of drawn.sides.slice(0, -1)) {
      if (rtl) expect(source.left, `${source.text} right of ${end.text}`).toBeGreaterThanOrEqual(end.right);
      else expect(source.right, `${source.text} left of ${end.text}`).toBeLessThanOrEqual(end.left);
    }
  }

  /**
   * The figures of a screen carry the locale's unit word only, after the number as the locale
   * reads: right of it left to right, left of it right to left.
   */
  async function expectUnit(id: string, locale: Shown) {
    const element = await shown(id);
    const text = await element.getText();
    expect(text).toContain(WORDS[locale].unit);
    if (locale !== "en-US") expect(text).not.toMatch(/\bsats\b/);
    const order = await script<{ number: number; unit: number } | null>(FIGURE_ORDER, element, WORDS[locale].unit);
    expect(order).not.toBeNull();
    if (locale === "en-US") expect(order!.unit).toBeGreaterThan(order!.number);
    else expect(order!.unit).toBeLessThan(order!.number);
  }

  /** Pays 0.001 BTC from the Private balance (set before the page opened) to a Bitcoin address; the pending route card it leaves. */
  async function payoutFromPrivate(locale: Shown) {
    await clickEnabled("type-bitcoin");
    await compose(REGTEST, "0.001");
    await openVaultDialog("balanceRoute", {
      beforePreview: () => fundsCheck("ready"),
      onPreview: async () => {
        expect(await rowLabel("preview-total")).toBe(WORDS[locale].maxDebit);
        expect(await rowLabel("preview-miner-fee")).toBe(WORDS[locale].feeLimit);
      },
    });
    await authorizeInDialog();
    await shown("pending-route-card", "the pending route card", 60_000);
  }

  /** Closes the route at the service and waits until the send page lets it go. */
  async function completeRoute(settled: () => Promise<boolean>) {
    const pending = JSON.parse(
      (await script<string | null>("return localStorage.getItem(arguments[0]);", `velmorant.pending-send.v1.${walletId}`)) ?? "null",
    ) as { operationId: string };
    await control("route-state", { id: pending.operationId, state: "COMPLETED" });
    await refreshRouteUnless(session.driver, settled, byTestId("route-card-refresh"), "the card's refresh, or the route closed");
  }

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("route-arrow-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Arrow Wallet"));
    await registerBitcoinAccount(session.driver);
  });

  afterAll(async () => {
    await control("preferences", { walletId, language: "en-US", theme: "dark" }).catch(() => {});
    await session?.close();
  });

  it("names a service-signed route's figures, before authorising, as the maximum debit and the network fee limit", async () => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await openSendIn("en-US", "dark");
    await clickEnabled("type-bitcoin");
    await compose(REGTEST, "0.001");
    await fundsCheck("ready");
    await expectUnit("funds-check", "en-US");
    await clickEnabled("submit-preview");
    await waitVisible(session.driver, byTestId("preview-total"), "the preview", 60_000);
    expect(await rowLabel("preview-total")).toBe(WORDS["en-US"].maxDebit);
    expect(await rowLabel("preview-miner-fee")).toBe(WORDS["en-US"].feeLimit);
    const amounts = await (await shown("preview-amounts")).getText();
    expect(amounts).not.toMatch(/Total deducted|Estimated miner fee/);
    await screenshot("route-preview-limits-en");
    await clickEnabled("preview-back");
    await shown("compose-form", "the form again", 60_000);
  });

  it.each([
    ["ar", "light"],
    ["fa", "dark"],
  ] as const)("in %s (%s theme) draws both route directions from source to target, right to left", async (locale, theme) => {
    const words = WORDS[locale];
    // Private → Bitcoin: the preview names its limits, the pending card draws P ← B. The balances
    // are set before the page opens: it reads them once per session.
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await openSendIn(locale, theme);
    await payoutFromPrivate(locale);
    await expectRoute("route-card-route", locale, ["Velmorant Private"], `${words.bitcoin} Regtest`);
    await expectUnit("pending-route-card", locale);
    await screenshot(`route-arrow-${locale}-${theme}-private-to-bitcoin`);
    await completeRoute(async () => (await visible(session.driver, byTestId("pending-route-card"))) === undefined);
    if ((await visible(session.driver, byTestId("broadcast-receipt"))) !== undefined) await clickEnabled("broadcast-receipt-done");
    await gone("pending-route-card", "the route card to close");

    // Bitcoin → Private: funded from the wallet's own coins, then credited; card and receipt
    await control("funds", { walletId, privateSats: "0", confirmedSats: "400000" });
    await openSendIn(locale, theme);
    await compose(PRIVATE, "0.002");
    await openVaultDialog("balanceRoute", { beforePreview: () => fundsCheck("ready") });
    await authorizeInDialog();
    await shown("pending-route-card", "the pending route card", 60_000);
    await expectRoute("route-card-route", locale, [`${words.bitcoin} Regtest`, "Velmorant Private"], "Velmorant Private");
    await completeRoute(async () => (await visible(session.driver, byTestId("transfer-receipt"))) !== undefined);
    await shown("transfer-receipt", "the receipt", 60_000);
    await expectRoute("receipt-route", locale, [words.bitcoin], "Velmorant Private");
    await expectRoute("receipt-transfer-type", locale, [words.bitcoin], "Velmorant Private");
    await expectUnit("transfer-receipt", locale);
    await screenshot(`route-arrow-${locale}-${theme}-bitcoin-to-private`);
    await clickEnabled("receipt-another-payment");
    await shown("compose-form", "a fresh form", 60_000);
  });
});
