// The send screen in the real window against the stand-in wallet service: a private transfer to
// its preview and its authorization binding, an altered binding refused, a route to a Bitcoin
// address funded from the Private balance, a client-signed payment with a real PSBT prepared for
// the wallet's registered account, the funds notice, accessibility, and a right-to-left screenshot.
// Runs when VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Key, type WebElement } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { pageModules } from "./in-page";
import { ARTIFACTS_DIR, byScreen, byTestId, navigateInPage, pageReady, visible, waitUntil, waitVisible } from "./pages/window";
import { control, standinReachable } from "./standin";

const binary = process.env.VELMORANT_DESKTOP_BINARY;
const reachable = await standinReachable();
const PASSWORD = "Send-Horse-Battery-7";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const NO_LONGER_MATCHES = "The approval no longer matches the transfer. Review it again.";

describe.skipIf(binary === undefined || binary === "" || !reachable)("send preview", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId = "";
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const shown = (id: string, what = id, timeoutMs?: number) => waitVisible(session.driver, byTestId(id), what, timeoutMs);

  async function screenshot(name: string) {
    mkdirSync(ARTIFACTS_DIR, { recursive: true });
    writeFileSync(join(ARTIFACTS_DIR, name), Buffer.from(await session.driver.takeScreenshot(), "base64"));
  }

  /** Replaces what a field holds by typing, as a user would: to the end, erase, type. */
  async function typeInto(element: WebElement, text: string) {
    await element.click();
    const length = (await script<string>("return arguments[0].value;", element)).length;
    await element.sendKeys(Key.END, ...Array<string>(length).fill(Key.BACK_SPACE), text);
  }

  /** A fresh service session and the send page, so the balances set by control are read anew. */
  async function openSend() {
    await page.call("session", "resetDesktopSession");
    await page.call("bridge", "lock");
    await page.call("bridge", "unlock", localWalletId, PASSWORD);
    expect((await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId).toBe(walletId);
    await navigateInPage(session.driver, "/");
    await navigateInPage(session.driver, "/send");
    await waitVisible(session.driver, byTestId("compose-form"), "the compose form", 30_000);
  }

  async function fundsCheck(state: string) {
    try {
      return await waitUntil(async () => {
        const line = await visible(session.driver, byTestId("funds-check"));
        return line !== undefined && (await line.getAttribute("data-state")) === state ? line : undefined;
      }, `the funds check to be ${state}`, 30_000);
    } catch (error) {
      await screenshot(`send-funds-check-not-${state}.png`);
      throw error;
    }
  }

  async function clickEnabled(id: string) {
    await waitUntil(async () => {
      const button = await visible(session.driver, byTestId(id));
      if (button === undefined || !(await button.isEnabled())) return undefined;
      await button.click();
      return true;
    }, `${id} to be enabled`, 30_000);
  }

  const toastTexts = () =>
    script<string[]>("return [...document.querySelectorAll('[data-slot=toast][data-state=open]')].map((t) => t.textContent);");

  /**
   * Authorises the preview on screen and waits for the dialog. A fee policy received between the
   * preview and the click discards a reviewed route (the page then asks for a fresh review): the
   * preview is made again once.
   */
  async function authorise(kind: string) {
    for (let attempt = 0; ; attempt += 1) {
      await clickEnabled("authorise-sign");
      const outcome = await waitUntil(async () => {
        if ((await visible(session.driver, byTestId("vault-authorization-dialog"))) !== undefined) return "dialog";
        return (await toastTexts()).some((text) => text.includes("The authorisation expired")) ? "expired" : undefined;
      }, "the authorization dialog", 30_000).catch(async (error: unknown) => {
        await screenshot("send-authorise-no-dialog.png");
        throw new Error(`${String(error)}; toasts: ${JSON.stringify(await toastTexts())}`);
      });
      if (outcome === "dialog" || attempt > 0) break;
      await script("document.querySelectorAll('[data-slot=toast]').forEach((t) => t.remove());");
      if ((await visible(session.driver, byScreen("send-preview"))) !== undefined) await clickEnabled("preview-back");
      await fundsCheck("ready");
      await clickEnabled("submit-preview");
      await waitVisible(session.driver, byScreen("send-preview"), "the preview again", 30_000);
    }
    const dialog = await shown("vault-authorization-dialog", "the authorization dialog", 30_000);
    expect(await dialog.getAttribute("data-kind")).toBe(kind);
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorization-dialog"))) === undefined, "the dialog to close");
  }

  async function compose(recipient: string, amount: string) {
    await typeInto(await shown("recipient"), recipient);
    await typeInto(await shown("amount"), amount);
  }

  beforeAll(async () => {
    await control("reset", {});
    const args = (process.env.VELMORANT_E2E_ARGS ?? "--automation").split(" ").filter((a) => a !== "");
    const data = mkdtempSync(join(process.env.XDG_DATA_HOME ?? tmpdir(), "send-preview-"));
    session = await openSession({ binary: binary!, args, env: { ...process.env, XDG_DATA_HOME: data } });
    page = pageModules(session.driver);
    await pageReady(session.driver);
    await waitUntil(async () => {
      await page.call("bridge", "status");
      return true;
    }, "the page's bridge");
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Send Wallet", PASSWORD,
    );
    localWalletId = staged.wallet.wallet_id;
    await page.call("bridge", "verifyRecoveryWords", localWalletId, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    walletId = (await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId;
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
    await screenshot("send-compose-dark.png");
    expect(await axeViolations(session.driver, '[data-screen="send"]')).toEqual([]);

    await clickEnabled("submit-preview");
    await waitVisible(session.driver, byScreen("send-preview"), "the preview", 30_000);
    expect(await (await shown("preview-recipient")).getText()).toContain(PRIVATE);
    expect(await (await shown("preview-total")).getText()).toContain("0.00101 BTC");
    expect(await (await shown("preview-network")).getText()).toContain("Velmorant Private → Velmorant Private");
    await screenshot("send-preview-private.png");
    expect(await axeViolations(session.driver, '[data-screen="send-preview"]')).toEqual([]);

    await clickEnabled("authorise-sign");
    const dialog = await shown("vault-authorization-dialog", "the authorization dialog", 30_000);
    expect(await dialog.getAttribute("data-kind")).toBe("private");
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorization-dialog"))) === undefined, "the dialog to close");

    // The service answers a binding whose total differs from the preview: refused, no dialog.
    await control("alter-binding", { field: "totalDebitSats", value: "999999" });
    await clickEnabled("authorise-sign");
    await waitUntil(async () => (await toastTexts()).some((text) => text.includes(NO_LONGER_MATCHES)), "the refusal toast", 30_000);
    expect(await visible(session.driver, byTestId("vault-authorization-dialog"))).toBeUndefined();
    await clickEnabled("preview-back");
    await shown("compose-form");
  });

  it("reviews a route from the Private balance to a Bitcoin address", async () => {
    await clickEnabled("type-bitcoin");
    await shown("funding-source");
    await compose(REGTEST, "0.001");
    await fundsCheck("ready");
    await clickEnabled("submit-preview");
    await waitVisible(session.driver, byScreen("send-preview"), "the route preview", 30_000);
    expect(await (await shown("preview-network")).getText()).toContain("Velmorant Private → Bitcoin");
    expect(await (await shown("preview-miner-fee")).getText()).toMatch(/BTC/);
    await authorise("balanceRoute");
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
    await waitVisible(session.driver, byScreen("send-preview"), "the client-signed preview", 30_000);
    expect(await (await shown("preview-recipient-amount")).getText()).toContain("150,000 sats");
    expect(await (await shown("preview-network")).getText()).toContain("(test network)");
    // 200,000 and 100,000 sats of coins: the larger pays 150,000 and a fee of 282 (one input, two outputs at 2 sat/vB).
    expect(await (await shown("preview-miner-fee")).getText()).toContain("282 sats");
    expect(await (await shown("preview-change")).getText()).toContain("0.00049718 BTC");
    await screenshot("send-preview-client.png");
    await clickEnabled("authorise-sign");
    const dialog = await shown("vault-authorization-dialog", "the authorization dialog", 30_000);
    expect(await dialog.getAttribute("data-kind")).toBe("bitcoinClient");
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await clickEnabled("preview-back");
  });

  it("opens the funds notice when the coins cannot cover the payment", async () => {
    await typeInto(await shown("amount"), "0.01");
    await fundsCheck("client-check");
    await clickEnabled("submit-preview");
    const notice = await shown("funds-notice", "the funds notice", 30_000);
    await waitUntil(async () => (await notice.getText()).includes("0.00300000 BTC"), "the spendable funds");
    const text = await notice.getText();
    expect(text).toContain("Insufficient available funds");
    expect(text).toContain("0.01000000 BTC");
    expect(await axeViolations(session.driver, '[data-testid="funds-notice"]')).toEqual([]);
    await screenshot("send-funds-notice.png");
    await session.driver.actions().keyDown(Key.ESCAPE).keyUp(Key.ESCAPE).perform();
    await waitUntil(async () => (await visible(session.driver, byTestId("funds-notice"))) === undefined, "the notice to close");
  });

  it("writes the compose form right to left in fa, the recipient left to right; light theme", async () => {
    await control("preferences", { walletId, language: "fa", theme: "light" });
    try {
      await openSend();
      await waitUntil(async () => (await script<string>("return document.documentElement.dir;")) === "rtl", "rtl");
      await waitUntil(async () => (await script<string>("return document.documentElement.style.colorScheme;")) === "light", "the light theme");
      expect(await (await shown("recipient")).getAttribute("dir")).toBe("ltr");
      await screenshot("send-compose-fa-light.png");
    } finally {
      await control("preferences", { walletId, language: "en-US", theme: "dark" });
    }
  });
});
