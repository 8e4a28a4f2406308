// Authorizing, signing and submitting payments in the real window against the stand-in wallet
// service, each payment checked to have been submitted exactly once: refusals in the vault dialog
// (wrong password, expired token, a lock), a private transfer with password and authenticator code
// to its receipt, a client-signed Bitcoin payment signed by the native core, a route from the
// Private balance to a Bitcoin address, a lost answer across a restart, and the recovery-only page.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import { programRunning, type DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet, openSendPage, refreshRouteUnless, sendForm } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byButton, byScreen, byTestId, clickButton, navigateInPage, reloadPage, visible, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin, totpCode } from "./standin";
import { expectDrawnAsTyped } from "./pages/typed-text";

const binary = desktopBinary();
// A test that starts its program twice: two program starts and an exit, each with its own hang limit.
const RESTART_TEST_MS = 600_000;
await requireStandin();
const PASSWORD = "Submit-Horse-Battery-9";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";

const UNVERIFIED =
  "Unable to verify the original payment. It may already have been accepted. Select Check original payment before retrying; do not create another payment.";
const MUST_CHECK = "The original payment must be checked before another payment can be sent. A connection failure does not mean it failed.";

type Submissions = Record<string, number>;

describe("send submission", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let walletId = "";
  let localWalletId = "";
  const data = freshDataDir("send-submit-");
  const args = automationArgs();

  const script = <T>(code: string, ...params: unknown[]) => session.driver.executeScript<T>(code, ...params);
  const { shown, screenshot, typeInto, clickEnabled, compose, fundsCheck, openVaultDialog } = sendForm(() => session.driver, "send-submit");
  const gone = (id: string, what = id) => waitUntil(async () => (await visible(session.driver, byTestId(id))) === undefined, what);
  const press = (key: string) => session.driver.actions().keyDown(key).keyUp(key).perform();
  const stored = (key: string) => script<string | null>("return localStorage.getItem(arguments[0]);", key);
  const submissions = async () => (await control("submissions")).submissions as Submissions;
  const mine = (all: Submissions, before: Submissions) =>
    Object.fromEntries(Object.entries(all).filter(([key, count]) => before[key] !== count));

  async function start() {
    ({ session, page } = await startWindow(binary!, args, data));
  }

  /** A fresh service session on the send page, so balances and preferences set by control are read anew. */
  const openSend = () => openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);

  async function composePrivate(amount: string) {
    await shown("compose-form", "the compose form", 60_000);
    await compose(PRIVATE, amount);
    await fundsCheck("ready");
  }

  /** Types the password (and a code) and authorizes; the password field is empty once the call is under way. */
  async function authorize(password: string, code?: string) {
    // the factor inputs appear once the authenticator status arrived
    await clickable("vault-authorize");
    if (code !== undefined) await typeInto(await shown("vault-totp", "the authenticator field", 60_000), code);
    await typeInto(await shown("vault-password"), password);
    await (await shown("vault-authorize")).click();
  }

  /** The wallet unlocked and signed in again (after a restart or a reload). */
  async function signIn() {
    const status = await page.call<{ state: string }>("bridge", "status");
    if (status.state !== "UNLOCKED") await page.call("bridge", "unlock", localWalletId, PASSWORD);
    expect((await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId).toBe(walletId);
  }

  const statusText = async () => (await shown("payment-status-text", "the status text", 60_000)).getText();

  async function clickable(id: string) {
    await waitUntil(async () => {
      const element = await visible(session.driver, byTestId(id));
      return element !== undefined && (await element.isEnabled());
    }, `${id} to be enabled`, 60_000);
  }

  beforeAll(async () => {
    await control("reset", {});
    await start();
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Submit Wallet"));
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
  });

  afterAll(async () => {
    await control("region", { code: null }).catch(() => {});
    await session?.close();
  });

  it("keeps the dialog to the keyboard, refuses a wrong password and submits nothing", async () => {
    const before = await submissions();
    await openSend();
    await composePrivate("0.001");
    const dialog = await openVaultDialog("private");

    // focus starts in the password field and stays inside the dialog
    await waitUntil(async () => (await script<string>("return document.activeElement?.dataset.testid ?? '';")) === "vault-password", "focus in the password field");
    for (let i = 0; i < 4; i += 1) {
      await press(Key.TAB);
      expect(await script<boolean>("return arguments[0].contains(document.activeElement);", dialog)).toBe(true);
    }
    expect(await axeViolations(session.driver, '[data-testid="vault-authorization-dialog"]')).toEqual([]);
    await screenshot("send-vault-dialog");

    await authorize("not-the-password");
    const error = await shown("vault-authorization-error", "the dialog's error", 60_000);
    expect(await error.getText()).toBe("Incorrect vault password.");
    expect(await (await shown("vault-password")).getAttribute("value")).toBe("");
    // Escape cancels; the preview stays, and the typed payment with it
    await press(Key.ESCAPE);
    await gone("vault-authorization-dialog", "the dialog to close");
    await waitVisible(session.driver, byScreen("send-preview"), "the preview");
    await clickEnabled("preview-back");
    await shown("compose-form");
    expect(await (await shown("recipient")).getAttribute("value")).toBe(PRIVATE);
    expect(await (await shown("amount")).getAttribute("value")).toBe("0.001");
    expect(mine(await submissions(), before)).toEqual({});
    expect(await stored(`velmorant.pending-send.v1.${walletId}`)).toBeNull();
  });

  it("closes the dialog on a lock and submits nothing", async () => {
    const before = await submissions();
    await fundsCheck("ready");
    await openVaultDialog("private");
    await clickable("vault-authorize");
    await typeInto(await shown("vault-password"), PASSWORD);
    await page.call("bridge", "lock");
    await gone("vault-authorization-dialog", "the dialog to close on the lock");
    expect(mine(await submissions(), before)).toEqual({});
    expect(await stored(`velmorant.pending-send.v1.${walletId}`)).toBeNull();
  });

  /**
   * Tries the right password in the open dialog until it is taken: a try within the lockout after
   * the wrong one is not sent; the dialog stays with the lockout's text and the seconds left, and
   * the line goes when the wait ends.
   */
  async function authorizeThroughLockout() {
    await waitUntil(
      async () => {
        if ((await visible(session.driver, byTestId("payment-loading-card"))) !== undefined) return true;
        if ((await visible(session.driver, byTestId("transfer-receipt"))) !== undefined) return true;
        const button = await visible(session.driver, byTestId("vault-authorize"));
        if (button === undefined || !(await button.isEnabled())) return false;
        const error = await visible(session.driver, byTestId("vault-authorization-error"));
        const text = error === undefined ? "" : await error.getText();
        if (/^Too many wrong passwords\. Try again in (\d+ s|a moment)\.$/.test(text) || ["", "Incorrect vault password.", "Invalid authenticator code."].includes(text)) {
          await typeInto(await shown("vault-password"), PASSWORD);
          await button.click();
          return false;
        }
        throw new Error(`unexpected dialog text: ${text}`);
      },
      "the right password to be taken",
      120_000,
    );
  }

  it.each([
    ["a wrong password", "Incorrect vault password."],
    ["a wrong authenticator code", "Invalid authenticator code."],
  ])("after %s, the right one in the same dialog sends the same payment once", async (what, shownText) => {
    const before = await submissions();
    await openSend();
    const enrolled = what === "a wrong authenticator code" ? await control("totp", { walletId, enrolled: true }) : undefined;
    try {
      await composePrivate("0.001");
      await openVaultDialog("private");
      if (enrolled === undefined) await authorize("not-the-password");
      else await authorize(PASSWORD, "000000");
      expect(await (await shown("vault-authorization-error", "the dialog's error", 30_000)).getText()).toBe(shownText);
      await screenshot(`send-vault-retry-${enrolled === undefined ? "password" : "code"}`);
      if (enrolled !== undefined) {
        await clickable("vault-authorize");
        await typeInto(await shown("vault-totp", "the authenticator field", 30_000), totpCode(String(enrolled.secret), Date.now()));
      }
      await authorizeThroughLockout();
      await shown("transfer-receipt", "the receipt", 60_000);
      const reference = (await (await shown("receipt-reference")).getText()).trim();
      expect(mine(await submissions(), before)).toEqual({ [`private:${reference.toLowerCase()}`]: 1 });
      await (await shown("receipt-another-payment")).click();
      await shown("compose-form", "the form again", 30_000);
    } finally {
      if (enrolled !== undefined) await control("totp", { walletId, enrolled: false });
    }
  });

  it("sends a private transfer with the vault password and an authenticator code, once, to its receipt", async () => {
    const before = await submissions();
    await openSend();
    // enrolled after the sign-in: the session stays, the payment asks for a fresh code
    const enrolled = await control("totp", { walletId, enrolled: true });
    try {
      // where a fresh form puts the recipient field: the form after the receipt puts it there too
      const freshTop = (await (await shown("recipient", "the recipient field", 60_000)).getRect()).y;
      await composePrivate("0.001");
      await openVaultDialog("private");
      await authorize(PASSWORD, totpCode(String(enrolled.secret), Date.now()));
      // the loading card first, then the receipt
      await shown("payment-loading-card", "the loading card", 60_000);
      const receipt = await shown("transfer-receipt", "the receipt", 60_000);
      expect(await (await shown("receipt-heading")).getText()).toBe("Private transfer sent");
      expect(await (await shown("receipt-recipient")).getText()).toBe(PRIVATE);
      expect(await (await shown("receipt-total-debit")).getText()).toContain("100,500 sats");
      expect(await receipt.getText()).toContain("Processing privately");
      const reference = (await (await shown("receipt-reference")).getText()).trim();
      expect(mine(await submissions(), before)).toEqual({ [`private:${reference.toLowerCase()}`]: 1 });
      expect(JSON.parse((await stored(`velmorant.payment-history.v1.${walletId}`)) ?? "[]")).toContainEqual({ walletId, kind: "private", operationId: reference });
      expect(await stored(`velmorant.pending-send.v1.${walletId}`)).toBeNull();
      expect(await axeViolations(session.driver, '[data-testid="transfer-receipt"]')).toEqual([]);
      await expectDrawnAsTyped(session.driver, ["[data-testid=receipt-recipient] bdi", "[data-testid=receipt-reference] bdi"]);
      await screenshot("send-receipt-private-dark");

      // another payment: the form again, empty
      await (await shown("receipt-another-payment")).click();
      await shown("compose-form", "the form again", 60_000);
      expect(await (await shown("recipient")).getAttribute("value")).toBe("");
      expect(await (await shown("amount")).getAttribute("value")).toBe("");
      // no band opens above it (a click aimed at the recipient must land there)
      expect(Math.abs((await (await shown("recipient")).getRect()).y - freshTop)).toBeLessThanOrEqual(1);
    } finally {
      await control("totp", { walletId, enrolled: false });
    }
  });

  it("sends a client-signed Bitcoin payment signed by the native core, accepted with its txid", async () => {
    const before = await submissions();
    await control("funds", { walletId, privateSats: "0", confirmedSats: "300000" });
    await openSend();
    await shown("compose-form", "the compose form", 60_000);
    await clickEnabled("type-bitcoin");
    await clickEnabled("funding-mainnet-only");
    await compose(REGTEST, "0.0015");
    await fundsCheck("client-check");

    // a token issued already expired: the native core refuses it, the dialog says so, nothing is sent
    await control("expire-next-token", { kind: "noncustodial" });
    await openVaultDialog("bitcoinClient");
    await authorize(PASSWORD);
    const expired = await shown("vault-authorization-error", "the expiry", 60_000);
    expect(await expired.getText()).toBe("The authorization expired. Review the transfer again.");
    expect(mine(await submissions(), before)).toEqual({});
    await press(Key.ESCAPE);
    await gone("vault-authorization-dialog", "the dialog to close");

    await clickEnabled("authorise-sign");
    await shown("vault-authorization-dialog");
    await authorize(PASSWORD);
    await shown("transfer-receipt", "the receipt", 60_000);
    expect(await (await shown("receipt-heading")).getText()).toBe("Bitcoin sent");
    const txid = await (await shown("receipt-txid")).getAttribute("title");
    const reference = (await (await shown("receipt-reference")).getText()).trim();
    expect(mine(await submissions(), before)).toEqual({ [`bitcoinClient:${reference.toLowerCase()}`]: 1 });
    // the service finalized the natively signed transaction: its txid is the receipt's
    const { accessToken } = await page.call<{ accessToken: string }>("session", "getDesktopSession");
    const approval = await page.call<{ state: string; txid: string }>("runtime", "apiRequest", `/bitcoin/noncustodial/approvals/${reference}`, {
      headers: { authorization: `Bearer ${accessToken}` },
    });
    expect(approval.state).toBe("BROADCAST");
    expect(approval.txid).toMatch(/^[0-9a-f]{64}$/);
    expect(txid).toBe(approval.txid);
    await screenshot("send-receipt-client");
  });
  it("takes a route from the Private balance to a Bitcoin address through the customer policy, once", async () => {
    const before = await submissions();
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await openSend();
    await shown("compose-form", "the compose form", 60_000);
    await clickEnabled("type-bitcoin");
    await shown("funding-source");
    await compose(REGTEST, "0.001");
    await fundsCheck("ready");
    await openVaultDialog("balanceRoute");
    await authorize(PASSWORD);
    // the payout is broadcast, not yet confirmed: the pending route card
    const card = await shown("pending-route-card", "the pending route card", 60_000);
    expect(await card.getText()).toContain("Bitcoin transfer submitted");
    const pending = JSON.parse((await stored(`velmorant.pending-send.v1.${walletId}`)) ?? "null") as { kind: string; operationId: string };
    expect(pending.kind).toBe("balanceRoute");
    expect(mine(await submissions(), before)).toEqual({ [`balanceRoute:${pending.operationId}`]: 1 });
    expect(await axeViolations(session.driver, '[data-testid="pending-route-card"]')).toEqual([]);
    await screenshot("send-pending-route-card");

    // delivered: the check closes it and the page lets another payment start. The route monitor
    // (every 5 s) may read the route first and close the card before the click lands.
    await control("route-state", { id: pending.operationId, state: "COMPLETED" });
    await refreshRouteUnless(
      session.driver,
      async () => (await visible(session.driver, byTestId("pending-route-card"))) === undefined,
      byButton("Refresh this payment's status"),
      "the card's refresh, or the card to close",
    );
    await gone("pending-route-card", "the route card to close");
    expect(await stored(`velmorant.pending-send.v1.${walletId}`)).toBeNull();
    expect(mine(await submissions(), before)).toEqual({ [`balanceRoute:${pending.operationId}`]: 1 });
  });

  /** Sends a private payment whose answer the service drops: it stays pending; its operation id. */
  async function loseAnswer(amount: string): Promise<string> {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await openSend();
    await composePrivate(amount);
    await openVaultDialog("private");
    await control("drop-next-answer", { method: "POST", path: "/api/transfers" });
    await authorize(PASSWORD);
    expect(await statusText()).toBe(UNVERIFIED);
    return (await (await shown("payment-status-operation")).getText()).trim();
  }

  it("keeps a payment whose answer was lost pending, and after a restart checks it without a second submission", async () => {
    const before = await submissions();
    const lost = await loseAnswer("0.002");
    expect(mine(await submissions(), before)).toEqual({ [`private:${lost}`]: 1 });
    expect(await axeViolations(session.driver, '[data-testid="payment-status-screen"]')).toEqual([]);
    await screenshot("send-status-lost-answer");

    await session.close();
    // the next start must not meet the closing program's single-instance lock
    await waitUntil(async () => !programRunning(binary!, data), "the program to exit", 120_000).catch(async (error: unknown) => {
      const { execSync } = await import("node:child_process");
      throw new Error(`${String(error)}\n${execSync("ps -eo pid,ppid,stat,wchan:20,etime,args | grep -i velmorant || true").toString()}`);
    });
    await start();
    await signIn();
    await navigateInPage(session.driver, "/send");
    expect(await statusText()).toBe(MUST_CHECK);
    expect((await (await shown("payment-status-operation")).getText()).trim()).toBe(lost);
    await (await shown("check-original-payment")).click();
    await waitUntil(async () => (await statusText()).startsWith("Original status: queued. No replacement has been submitted."), "the checked status");
    expect(await statusText()).toContain(lost);
    expect(mine(await submissions(), before)).toEqual({ [`private:${lost}`]: 1 });
    // settled, so the tests after this one start on an empty form
    await control("transfer-status", { paymentIntentId: lost, status: "completed" });
    await (await shown("check-original-payment")).click();
    await waitUntil(async () => (await stored(`velmorant.pending-send.v1.${walletId}`)) === null, "the settled payment to leave the pending record");
  }, RESTART_TEST_MS);

  it("checks a payment whose answer was lost in recovery-only mode from the restricted screen's options", async () => {
    const lost = await loseAnswer("0.0015");
    const before = await submissions();
    await control("region", { code: "UK_REGION_BLOCKED" });
    try {
      await reloadPage(session.driver);
      await signIn();
      await clickButton(session.driver, "Wallet options", 60_000);
      const panel = await shown("wallet-options-panel", "the options panel", 60_000);
      await shown("payment-status-screen", "the status screen in the options", 60_000);
      expect(await panel.getText()).toContain(lost);
      await control("transfer-status", { paymentIntentId: lost, status: "completed" });
      await clickButton(session.driver, "Check existing payment status");
      // closed: nothing is left to check, and no payment may start here
      await shown("transfers-unavailable", "the restricted send screen", 60_000);
      expect(await visible(session.driver, byButton("Check existing payment status"))).toBeUndefined();
      expect(await stored(`velmorant.pending-send.v1.${walletId}`)).toBeNull();
      expect(JSON.parse((await stored(`velmorant.payment-history.v1.${walletId}`)) ?? "[]")).toContainEqual({ walletId, kind: "private", operationId: lost });
      expect(mine(await submissions(), before)).toEqual({});
    } finally {
      await control("region", { code: null });
    }
  });

  it("writes the receipt right to left in ar, in the light theme", async () => {
    await control("funds", { walletId, privateSats: "500000", confirmedSats: "0" });
    await control("preferences", { walletId, language: "ar", theme: "light" });
    try {
      await reloadPage(session.driver);
      await signIn();
      await openSend();
      await waitUntil(async () => (await script<string>("return document.documentElement.dir;")) === "rtl", "rtl");
      await waitUntil(async () => (await script<string>("return document.documentElement.style.colorScheme;")) === "light", "the light theme");
      const before = await submissions();
      await composePrivate("0.0005");
      await openVaultDialog("private");
      await authorize(PASSWORD);
      await shown("transfer-receipt", "the receipt", 60_000);
      expect(await script<string>("return arguments[0].querySelector('bdi').getAttribute('dir');", await shown("receipt-recipient"))).toBe("ltr");
      const reference = (await (await shown("receipt-reference")).getText()).trim();
      expect(mine(await submissions(), before)).toEqual({ [`private:${reference.toLowerCase()}`]: 1 });
      await screenshot("send-receipt-ar-light");
    } finally {
      await control("preferences", { walletId, language: "en-US", theme: "dark" });
    }
  });
});
