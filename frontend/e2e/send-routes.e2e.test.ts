// Chain-funded balance routes in the real window against the stand-in wallet service, each leg
// signed by the real native core and submitted exactly once: a mixed route that passes the vault
// dialog twice (funding, then the reserve withdrawal once the funding confirmed) to its confirmed
// receipt, and an original route resumed from the pending route card (with axe and the keyboard
// on that card); on this regtest wallet, no review, card or receipt calls the chain Mainnet. The
// payout from the Private balance alone is in send-submit.e2e.test.ts.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet, openSendPage, refreshRouteUnless, registerBitcoinAccount, sendForm } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byScreen, byTestId, saveScreenshot, visible, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Route-Horse-Battery-9";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";

describe("send routes", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId = "";
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const { shown, clickEnabled, compose, fundsCheck, openVaultDialog } = sendForm(() => session.driver, "send-routes");

  /** A fresh service session and the send page, so balances set by control are read anew. */
  async function openSend() {
    await openSendPage(session.driver, page, localWalletId, PASSWORD);
    await shown("compose-form", "the compose form", 60_000);
  }

  /**
   * A route to a Bitcoin address, composed, previewed (showing the split or not) and authorised
   * up to the vault dialog.
   */
  async function openRouteDialog(amount: string, splitShown: boolean) {
    await clickEnabled("type-bitcoin");
    await compose(REGTEST, amount);
    await openVaultDialog("balanceRoute", {
      beforePreview: () => fundsCheck("ready"),
      onPreview: async () => {
        expect((await visible(session.driver, byTestId("route-split"))) !== undefined).toBe(splitShown);
        // the wallet pays on regtest: no row of the review calls its chain Mainnet
        expect(await (await shown("preview-details")).getText()).not.toMatch(/mainnet/i);
        // a new payment's preview goes back to its form, not to an original payment
        expect(await (await shown("preview-back")).getText()).toBe("Back");
      },
    });
  }

  /** The vault dialog: the password typed and confirmed, the dialog gone. */
  async function authorizeInDialog() {
    // the authorize button is enabled once the authenticator status arrived
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorize")))?.isEnabled(), "the dialog to be ready", 60_000);
    await (await shown("vault-password", "the vault password field")).sendKeys(PASSWORD);
    await clickEnabled("vault-authorize");
    await waitUntil(async () => (await visible(session.driver, byTestId("vault-authorization-dialog"))) === undefined, "the dialog to close", 60_000);
  }

  const submissions = async () => (await control("submissions")).submissions as Record<string, number>;

  /** The id of the wallet's route shown on the card. */
  async function cardRoute(heading: string): Promise<string> {
    await waitUntil(async () => {
      const element = await visible(session.driver, byTestId("route-card-heading"));
      return element !== undefined && (await element.getText()) === heading;
    }, `the pending route card "${heading}"`, 60_000);
    const reference = await script<string>(
      "return [...document.querySelectorAll('[data-testid=pending-route-card] dt')].find((d) => d.textContent === 'Transaction reference')?.nextElementSibling?.textContent ?? '';",
    );
    expect(reference).toMatch(/^[0-9a-f-]{36}$/);
    expect(await (await shown("pending-route-card")).getText()).not.toMatch(/mainnet/i);
    return reference;
  }

  /** The route completes at the service; the card's refresh (or the route monitor, when it reads
   *  the route first and the card is gone) shows the confirmed receipt. */
  async function completeAndConfirm(id: string) {
    await control("route-state", { id, state: "COMPLETED" });
    await refreshRouteUnless(
      session.driver,
      async () => (await visible(session.driver, byTestId("broadcast-receipt"))) !== undefined,
      byTestId("route-card-refresh"),
      "the card's refresh or the receipt",
    );
    const receipt = await shown("broadcast-receipt", "the broadcast receipt", 60_000);
    const text = await receipt.getText();
    expect(text).toContain("Transfer successful");
    expect(text).toContain(id);
    // a regtest wallet's receipt names its own network, never Mainnet
    expect(text).toMatch(/Bitcoin network\s*Regtest/);
    expect(text).not.toMatch(/mainnet/i);
    await saveScreenshot(session.driver, "send-route-receipt-regtest");
    await clickEnabled("broadcast-receipt-done");
    await shown("compose-form", "a fresh form", 60_000);
  }

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("send-routes-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Route Wallet"));
    await registerBitcoinAccount(session.driver);
  });

  afterAll(async () => {
    await session?.close();
  });

  it("passes the dialog twice for a mixed route: the funding leg, then the payout once the funding confirmed", async () => {
    await control("funds", { walletId, privateSats: "100000", confirmedSats: "400000" });
    await control("route-funding-confirms", { reads: 1 });
    try {
      await openSend();
      await openRouteDialog("0.003", true);
      await authorizeInDialog();
      // The funding confirmed during the reads: the dialog opens again for the reserve withdrawal.
      await shown("vault-authorization-dialog", "the second dialog", 60_000);
      await authorizeInDialog();
      const id = await cardRoute("Bitcoin transfer submitted");
      const counts = await submissions();
      expect(counts[`balanceRouteFunding:${id}`]).toBe(1);
      expect(counts[`balanceRoute:${id}`]).toBe(1);
      await completeAndConfirm(id);
    } finally {
      await control("route-funding-confirms", { reads: null });
    }
  });

  it("resumes an original route from its pending card with the keyboard and signs its payout once", async () => {
    await control("funds", { walletId, privateSats: "100000", confirmedSats: "400000" });
    await openSend();
    await openRouteDialog("0.002", true);
    await authorizeInDialog();
    // The funding leg is broadcast and not yet confirmed: the card says so.
    const id = await cardRoute("Bitcoin transfer funding in progress");
    expect(await visible(session.driver, byTestId("route-card-review"))).toBeUndefined();
    await control("route-state", { id, state: "BRIDGE_CONFIRMED" });
    await clickEnabled("route-card-refresh");
    await cardRoute("Bitcoin transfer being prepared");
    await saveScreenshot(session.driver, "send-route-card-dark");
    expect(await axeViolations(session.driver, '[data-testid="pending-route-card"]')).toEqual([]);

    // Keyboard: from the refresh button, Tab reaches the review button; Enter starts the review.
    const refresh = await shown("route-card-refresh");
    await script("arguments[0].focus();", refresh);
    const order: string[] = [];
    for (let step = 0; step < 4; step += 1) {
      const focused = await script<string>("return document.activeElement?.getAttribute('data-testid') ?? '';");
      order.push(focused);
      if (focused === "route-card-review") break;
      await session.driver.actions().keyDown(Key.TAB).keyUp(Key.TAB).perform();
    }
    expect(order.at(-1)).toBe("route-card-review");
    await session.driver.actions().keyDown(Key.ENTER).keyUp(Key.ENTER).perform();

    await waitVisible(session.driver, byScreen("send-preview"), "the original route's preview", 60_000);
    expect(await (await shown("preview-recipient")).getText()).toContain(REGTEST);
    // The labels come from the original route itself: a mixed route pays out on Bitcoin, with the
    // split of its funds, and Back leads to the original payment.
    expect(await (await shown("preview-network")).getText()).toContain("Bitcoin → Bitcoin");
    expect(await (await shown("route-split")).getText()).toMatch(/^Uses [0-9]+ sats from Velmorant Private and [0-9]+ sats from confirmed Regtest/);
    expect(await (await shown("preview-back")).getText()).toBe("Back to original payment");
    await saveScreenshot(session.driver, "send-route-resumed-preview");
    await clickEnabled("authorise-sign");
    await authorizeInDialog();
    await cardRoute("Bitcoin transfer submitted");
    const counts = await submissions();
    expect(counts[`balanceRouteFunding:${id}`]).toBe(1);
    expect(counts[`balanceRoute:${id}`]).toBe(1);
    await completeAndConfirm(id);
  });
});
