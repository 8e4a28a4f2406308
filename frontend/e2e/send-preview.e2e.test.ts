// The send screen in the real window against the stand-in wallet service: a private transfer to
// its preview and its authorization binding, an altered binding refused, a route to a Bitcoin
// address funded from the Private balance, a client-signed payment with a real PSBT prepared for
// the wallet's registered account, the funds notice, accessibility, and a right-to-left screenshot.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet, openSendPage, sendForm } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { MINIMUM_WINDOW, OPENING_WINDOW, byScreen, byTestId, resizeWindow, visible, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Send-Horse-Battery-7";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const NO_LONGER_MATCHES = "The approval no longer matches the transfer. Review it again.";

describe("send preview", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId = "";
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const { shown, screenshot, typeInto, clickEnabled, toastTexts, compose, fundsCheck, openVaultDialog } =
    sendForm(() => session.driver, "send-preview");

  /** A fresh service session and the send page, so the balances set by control are read anew. */
  async function openSend() {
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await waitVisible(session.driver, byTestId("compose-form"), "the compose form", 60_000);
  }

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("send-preview-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Send Wallet"));
  });

  afterAll(async () => {
    await session?.close();
  });

  it("previews a private transfer and opens the authorization only for a binding that shows exactly the preview", async () => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await openSend();
    await compose(PRIVATE, "0.001");
    await fundsCheck("ready");
    expect(await (await shown("funds-check")).getText()).toContain("Total quoted debit: 100,500 sats");
    await clickEnabled("tier-standard");
    await waitUntil(async () => (await (await fundsCheck("ready")).getText()).includes("Total quoted debit: 101,000 sats"), "the standard tier's quote");
    await screenshot("send-compose-dark");
    expect(await axeViolations(session.driver, '[data-screen="send"]')).toEqual([]);

    await clickEnabled("submit-preview");
    await waitVisible(session.driver, byScreen("send-preview"), "the preview", 60_000);
    expect(await (await shown("preview-recipient")).getText()).toContain(PRIVATE);
    expect(await (await shown("preview-total")).getText()).toContain("0.00101 BTC");
    expect(await (await shown("preview-network")).getText()).toContain("Velmorant Private → Velmorant Private");
    await screenshot("send-preview-private");
    expect(await axeViolations(session.driver, '[data-screen="send-preview"]')).toEqual([]);

    await clickEnabled("authorise-sign");
    const dialog = await shown("vault-authorization-dialog", "the authorization dialog", 60_000);
    expect(await dialog.getAttribute("data-kind")).toBe("private");
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorization-dialog"))) === undefined, "the dialog to close");

    // The service answers a binding whose total differs from the preview: refused, no dialog.
    await control("alter-binding", { field: "totalDebitSats", value: "999999" });
    await clickEnabled("authorise-sign");
    await waitUntil(async () => (await toastTexts()).some((text) => text.includes(NO_LONGER_MATCHES)), "the refusal toast", 60_000);
    expect(await visible(session.driver, byTestId("vault-authorization-dialog"))).toBeUndefined();
    await clickEnabled("preview-back");
    await shown("compose-form");
  });

  it("reviews a route from the Private balance to a Bitcoin address", async () => {
    await clickEnabled("type-bitcoin");
    await shown("funding-source");
    await compose(REGTEST, "0.001");
    // Only an expired authorisation makes the review be made again.
    await openVaultDialog("balanceRoute", {
      beforePreview: () => fundsCheck("ready"),
      onPreview: async () => {
        expect(await (await shown("preview-network")).getText()).toContain("Velmorant Private → Bitcoin");
        expect(await (await shown("preview-miner-fee")).getText()).toMatch(/BTC/);
      },
      refused: (toasts) => toasts.some((text) => text.includes("The authorisation expired")),
    });
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorization-dialog"))) === undefined, "the dialog to close");
    await clickEnabled("preview-back");
  });

  it("prepares a client-signed payment with a real PSBT for the registered account", async () => {
    await control("funds", { walletId, privateSats: "0", confirmedSats: "300000" });
    await openSend();
    await clickEnabled("type-bitcoin");
    await clickEnabled("funding-mainnet-only");
    await compose(REGTEST, "0.0015");
    await fundsCheck("client-check");
    await clickEnabled("submit-preview");
    await waitVisible(session.driver, byScreen("send-preview"), "the client-signed preview", 60_000);
    expect(await (await shown("preview-recipient-amount")).getText()).toContain("150,000 sats");
    // the test network named once, and the approval's expiry written in one time format
    const network = await (await shown("preview-network")).getText();
    expect(network).toContain("Local test network (Regtest)");
    expect(network).not.toContain("(test network)");
    expect(await (await shown("preview-service-fee")).getText()).not.toContain("-");
    // the approval's expiry in one time format: the settlement row's time is the expiry row's
    const times = await script<string[]>(`
      return [...document.querySelectorAll('[data-testid=preview-details] dd')].map((dd) => dd.textContent ?? '');`);
    const settlement = times.find((text) => text.startsWith("Approval expires "));
    expect(settlement).toBeDefined();
    expect(times.some((text) => text !== settlement && text.endsWith(settlement!.slice("Approval expires ".length)))).toBe(true);
    // 200,000 and 100,000 sats of coins: the larger pays 150,000 and a fee of 282 (one input, two outputs at 2 sat/vB).
    expect(await (await shown("preview-miner-fee")).getText()).toContain("282 sats");
    expect(await (await shown("preview-change")).getText()).toContain("0.00049718 BTC");
    await screenshot("send-preview-client");
    await clickEnabled("authorise-sign");
    const dialog = await shown("vault-authorization-dialog", "the authorization dialog", 60_000);
    expect(await dialog.getAttribute("data-kind")).toBe("bitcoinClient");
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await clickEnabled("preview-back");
  });

  it("opens the funds notice when the coins cannot cover the payment", async () => {
    await typeInto(await shown("amount"), "0.01");
    await fundsCheck("client-check");
    await clickEnabled("submit-preview");
    const notice = await shown("funds-notice", "the funds notice", 60_000);
    await waitUntil(async () => (await notice.getText()).includes("0.00300000 BTC"), "the spendable funds");
    const text = await notice.getText();
    expect(text).toContain("Insufficient available funds");
    expect(text).toContain("0.01000000 BTC");
    expect(await axeViolations(session.driver, '[data-testid="funds-notice"]')).toEqual([]);
    await screenshot("send-funds-notice");
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await waitUntil(async () => (await visible(session.driver, byTestId("funds-notice"))) === undefined, "the notice to close");
  });

  it("shows the fee tier and its window in Arabic on the preview, not the service's English", async () => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await control("preferences", { walletId, language: "ar", theme: "dark" });
    try {
      await openSend();
      await waitUntil(async () => (await script<string>("return document.documentElement.dir;")) === "rtl", "rtl");
      await compose(PRIVATE, "0.001");
      await fundsCheck("ready");
      await clickEnabled("submit-preview");
      await waitVisible(session.driver, byScreen("send-preview"), "the preview", 60_000);
      expect(await (await shown("preview-tier")).getText()).toContain("اقتصادية");
      const details = await (await shown("preview-details")).getText();
      expect(details).toContain("حتى 3 أيام");
      expect(details).not.toMatch(/Economy|up to 3 days/);
      expect(await axeViolations(session.driver, '[data-screen="send-preview"]')).toEqual([]);
      await screenshot("send-preview-ar");
      await clickEnabled("preview-back");
      await shown("compose-form");
    } finally {
      await control("preferences", { walletId, language: "en-US", theme: "dark" });
    }
  });

  /** The form's fields, messages and button as the window shows them (in view: within the visible part of the screen). */
  const formState = () =>
    script<{ recipient: string; amount: string; recipientError: string | null; amountError: string | null; focused: string | null; focusedInView: boolean }>(`
      const text = (id) => document.querySelector('[data-testid=' + id + ']')?.textContent ?? null;
      const focused = document.activeElement;
      const box = focused?.getBoundingClientRect();
      return { recipient: document.querySelector('[data-testid=recipient]').value, amount: document.querySelector('[data-testid=amount]').value,
        recipientError: text('recipient-error'), amountError: text('amount-error'), focused: focused?.dataset.testid ?? null,
        focusedInView: box !== undefined && box.top >= 0 && box.bottom <= window.innerHeight };`);

  /** Scrolls the primary button into view as a user would; true when it is then wholly in view and nothing covers it. */
  const buttonInReach = () =>
    script<boolean>(`
      const button = document.querySelector('[data-testid=submit-preview]');
      button.scrollIntoView({ block: "end" });
      const box = button.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return box.bottom <= window.innerHeight && box.top >= 0 && hit !== null && button.contains(hit);`);
  /** Scrolls the screen on until the recipient has just left the top of the window, as a user reading on does. */
  const scrollPastRecipient = () =>
    script(`
      const recipient = document.querySelector('[data-testid=recipient]');
      let box = recipient.parentElement;
      while (box !== null && !(box.scrollHeight > box.clientHeight && /(auto|scroll)/.test(getComputedStyle(box).overflowY))) box = box.parentElement;
      (box ?? document.scrollingElement).scrollBy(0, recipient.getBoundingClientRect().bottom + 1);`);
  const recipientInView = () =>
    script<boolean>("const box = document.querySelector('[data-testid=recipient]').getBoundingClientRect(); return box.top >= 0 && box.bottom <= window.innerHeight;");

  it.each([
    ["en-US", "dark"],
    ["ar", "light"],
    ["ar", "dark"],
  ] as const)("says at each field what is wrong, and a press of Preview transfer at the minimum size brings the first wrong field into view (%s, %s)", async (language, theme) => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await control("preferences", { walletId, language, theme });
    await resizeWindow(session.driver, MINIMUM_WINDOW);
    try {
      await openSend();
      await waitUntil(async () => (await script<string>("return document.documentElement.lang;")).startsWith(language.slice(0, 2)), `the ${language} page`);
      await shown("fee-summary", "the fee tiers", 60_000);
      const recipient = await shown("recipient");
      const amount = await shown("amount");
      // text that is no address: nothing while typing, the message once the field is left
      await typeInto(recipient, "not-an-address");
      expect((await formState()).recipientError).toBeNull();
      await amount.click();
      await waitUntil(async () => (await formState()).recipientError !== null, "the recipient's message");
      // letters never enter the amount, nor stand before what is typed after them
      await amount.sendKeys("abc");
      expect((await formState()).amount).toBe("");
      await amount.sendKeys("0.001");
      expect((await formState()).amount).toBe("0.001");
      // a Velmorant address with a broken checksum gets the same message as text that is no address
      const message = (await formState()).recipientError;
      await typeInto(recipient, `${PRIVATE.slice(0, -1)}5`);
      await amount.click();
      await waitUntil(async () => (await formState()).recipientError === message, "the broken checksum's message");
      // an amount of letters only: the empty field says so once left
      await typeInto(amount, "abc");
      await recipient.click();
      await waitUntil(async () => (await formState()).amountError !== null, "the amount's message");
      expect((await formState()).amount).toBe("");

      // at the foot of the form, the button is in reach and nothing covers it; pressed where the
      // recipient is out of sight, it brings the first wrong field into view with its message, and
      // nothing is previewed
      await waitUntil(() => buttonInReach(), "the primary button in reach at the window's foot");
      await scrollPastRecipient();
      expect(await recipientInView()).toBe(false);
      await clickEnabled("submit-preview");
      const after = await waitUntil(async () => {
        const state = await formState();
        return state.focused === "recipient" && state.focusedInView ? state : undefined;
      }, "the recipient in view and focus");
      expect(after.recipientError).toBe(message);
      expect(after.amountError).not.toBeNull();
      if (language === "en-US") {
        expect(after.recipientError).toBe("Internal Velmorant address is not valid. Check the address and try again.");
        expect(after.amountError).toBe("Enter an amount greater than zero.");
      } else {
        // the address's message in the page's language too, not the English of the address check
        expect(after.recipientError).toBe("عنوان Velmorant الداخلي غير صالح. تحقّق من العنوان وحاول مرة أخرى.");
        expect(after.amountError).toBe("أدخل مبلغًا أكبر من صفر.");
      }
      expect(await visible(session.driver, byScreen("send-preview"))).toBeUndefined();
      expect(await axeViolations(session.driver, '[data-screen="send"]')).toEqual([]);
      await screenshot(`send-form-errors-${language}-${theme}`);
    } finally {
      await resizeWindow(session.driver, OPENING_WINDOW);
      await control("preferences", { walletId, language: "en-US", theme: "dark" });
    }
  });

  it("writes the compose form right to left in fa, the recipient left to right; light theme", async () => {
    await control("preferences", { walletId, language: "fa", theme: "light" });
    try {
      await openSend();
      await waitUntil(async () => (await script<string>("return document.documentElement.dir;")) === "rtl", "rtl");
      await waitUntil(async () => (await script<string>("return document.documentElement.style.colorScheme;")) === "light", "the light theme");
      expect(await (await shown("recipient")).getAttribute("dir")).toBe("ltr");
      await screenshot("send-compose-fa-light");
    } finally {
      await control("preferences", { walletId, language: "en-US", theme: "dark" });
    }
  });
});
