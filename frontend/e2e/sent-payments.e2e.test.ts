// A sent payment in the wallet's history, and a service that hangs or forgets, in the real window
// against the stand-in: a private transfer from the demo funds is listed in Activity and on the
// overview with its debit (the lists add up to the balance) and, once settled, counted in
// Analytics; a payout to a Bitcoin address explains its funds split and is listed with its debit; a preview and a submission the service never answers end at the request time-out
// and say so, with a way to try again; a payment refused with HTTP 500, then a lock and an unlock,
// is retried as the very same signed payment when the service holds no record of it; a route from
// the chain to the wallet's own Private address is listed as its debit and its credit, which add
// up to the balance's change.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet, dismissToasts, openSendPage, sendForm } from "./pages/send-form";
import { By } from "selenium-webdriver";
import { axeViolations } from "./axe";
import { goTo } from "./pages/ui";
import { byScreen, byTestId, navigateInPage, reloadPage, visible, waitUntil, waitVisible } from "./pages/window";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Sent-Horse-Battery-9";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const DEMO_PRIVATE_SATS = 5_000_000n;
// What a preview says when the service could not be reached (a request that timed out included).
const UNREACHABLE = "Velmorant could not connect securely to check funds and fees. Check your connection and retry.";
const UNVERIFIED =
  "Unable to verify the original payment. It may already have been accepted. Select Check original payment before retrying; do not create another payment.";

type Submissions = Record<string, number>;

/** "0.00100500" for 100,500 sats. */
const btcText = (sats: bigint) => `${sats / 100_000_000n}.${(sats % 100_000_000n).toString().padStart(8, "0")}`;

describe("sent payments", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let walletId = "";
  let localWalletId = "";
  const { shown, typeInto, compose, fundsCheck, openVaultDialog, screenshot, toastTexts, clickEnabled } = sendForm(() => session.driver, "sent-payments");
  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const submissions = async () => (await control("submissions")).submissions as Submissions;
  const statusText = async () => (await shown("payment-status-text", "the status text", 60_000)).getText();

  async function authorize() {
    await waitUntil(async () => (await shown("vault-authorize")).isEnabled(), "the authorize button", 30_000);
    await typeInto(await shown("vault-password"), PASSWORD);
    await (await shown("vault-authorize")).click();
  }

  async function composePrivate(amount: string) {
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await shown("compose-form", "the compose form", 60_000);
    await compose(PRIVATE, amount);
    await fundsCheck("ready");
  }

  beforeAll(async () => {
    await control("reset", {});
    await control("demo-funds", { enabled: true });
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("sent-payments-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Sent Wallet"));
  });

  afterAll(async () => {
    await control("fail-next", { mode: "off" }).catch(() => {});
    await control("settlement", { afterMs: null }).catch(() => {});
    await control("demo-funds", { enabled: false }).catch(() => {});
    await session?.close();
  });

  it("lists a sent payment with its debit in Activity and on the overview, adding up to the balance, and counts it in Analytics once settled", async () => {
    await composePrivate("0.001");
    await openVaultDialog("private");
    await authorize();
    await shown("transfer-receipt", "the receipt", 60_000);

    await navigateInPage(session.driver, "/activity");
    const sent = await waitUntil(async () => {
      const rows = await script<string[]>("return [...document.querySelectorAll('[data-activity-table] tbody[data-event-id]')].map((b) => b.textContent);");
      return rows.find((row) => row.includes("Private transfer") && /-0\.001\d{5} BTC/.test(row));
    }, "the sent payment in the activity log", 60_000);
    const debit = BigInt((/-0\.(\d{8}) BTC/.exec(sent) ?? ["", "0"])[1]!);
    expect(debit).toBeGreaterThanOrEqual(100_000n);
    expect(sent).toContain("Queued");
    await screenshot("sent-payment-activity");

    // While the service has not settled it, the payments-in-progress box names its amount and recipient.
    const inProgress = async (evidence: string) => {
      await goTo(session.driver, "/activity");
      await waitUntil(async () => {
        const toggle = await visible(session.driver, By.css("[data-testid=payments-in-progress] button[aria-expanded]"));
        if (toggle === undefined) return undefined;
        if ((await toggle.getAttribute("aria-expanded")) !== "true") await toggle.click();
        return (await visible(session.driver, byTestId("payment-in-progress-amount"))) ?? undefined;
      }, "the payment in progress with its amount", 60_000);
      expect(await script<string[]>("return [...document.querySelectorAll('[data-testid=payment-in-progress-amount]')].map((e) => e.textContent)")).toEqual(["0.00100000 BTC"]);
      expect(await script<string[]>("return [...document.querySelectorAll('[data-testid=payment-in-progress-recipient]')].map((e) => e.textContent)")).toEqual([PRIVATE]);
      expect(await axeViolations(session.driver, "[data-testid=payments-in-progress]")).toEqual([]);
      await screenshot(evidence);
    };
    await inProgress("payments-in-progress-dark");
    await control("preferences", { walletId, theme: "light" });
    await script("localStorage.setItem('velmorant-locale', 'ar')");
    await reloadPage(session.driver);
    await inProgress("payments-in-progress-ar-light");
    await control("preferences", { walletId, theme: "dark" });
    await script("localStorage.removeItem('velmorant-locale')");
    await reloadPage(session.driver);

    await navigateInPage(session.driver, "/");
    await waitVisible(session.driver, byScreen("dashboard"), "the overview", 60_000);
    const recent = await waitUntil(async () => {
      const rows = await script<string[]>("return [...document.querySelectorAll('[data-testid=activity-row]')].map((r) => r.textContent);");
      return rows.length >= 3 ? rows : undefined;
    }, "the sent payment among the recent activity", 60_000);
    expect(recent.some((row) => row.includes(`-${btcText(debit)}`))).toBe(true);
    // The two deposits less the debit are what the Private and the Bitcoin balances hold.
    const left = (DEMO_PRIVATE_SATS - debit).toLocaleString("en-US");
    await waitUntil(async () => {
      for (const card of await session.driver.findElements(byTestId("balance-card"))) {
        if ((await card.getText()).includes(`${left} sats`)) return true;
      }
      return undefined;
    }, `the Private balance to read ${left} sats`, 60_000);

    // Settled at once from here on: the queued transfer completes at the service's next request.
    await control("settlement", { afterMs: 0 });
    await navigateInPage(session.driver, "/activity/analytics");
    await waitUntil(
      async () => (await script<string | null>("return document.querySelector('[data-summary-card=sent] dd')?.textContent ?? null")) === `${btcText(debit)} BTC` || undefined,
      "Total sent to count the payment",
      60_000,
    );
    expect(await script<string>("return document.querySelector('[data-summary-card=internal] dd').textContent")).toBe(`${btcText(debit)} BTC`);
    await screenshot("sent-payment-analytics");
    await control("settlement", { afterMs: null });
  });

  it("explains on the preview how a payout from the Private balance alone is funded", async () => {
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await shown("compose-form", "the compose form", 60_000);
    await clickEnabled("type-bitcoin");
    await compose(REGTEST, "0.001");
    await fundsCheck("ready");
    await clickEnabled("submit-preview");
    await waitVisible(session.driver, byScreen("send-preview"), "the preview", 60_000);
    // the quote names the Private contribution its route will record: the whole debit
    const split = await (await shown("route-split", "the funds split")).getText();
    expect(split).toMatch(/^Uses [1-9][0-9]+ sats from Velmorant Private and 0 sats from confirmed /);
    expect(split).toContain("Of the recipient amount, 100000 sats are Private-funded and 0 sats are Regtest-funded.");
    await screenshot("sent-payment-route-split");
    await clickEnabled("preview-back");
    await shown("compose-form", "the compose form", 60_000);
  });

  it("ends a preview the service never answers at the request time-out, says so, and previews on the next press", async () => {
    await composePrivate("0.0002");
    await dismissToasts(session.driver);
    await control("fail-next", { mode: "hang", path: "/api/transfers/preview", persist: true });
    try {
      await clickEnabled("submit-preview");
      // the service holds the request open for a minute; the page gives up at its time-out
      const toasts = await waitUntil(async () => {
        const open = await toastTexts();
        return open.length > 0 ? open : undefined;
      }, "the preview's failure", 45_000);
      expect(toasts.join(" ")).toContain(UNREACHABLE);
      expect(await visible(session.driver, byScreen("send-preview"))).toBeUndefined();
      await screenshot("sent-payment-preview-timeout");
    } finally {
      await control("fail-next", { mode: "off" });
    }
    await dismissToasts(session.driver);
    await clickEnabled("submit-preview");
    await waitVisible(session.driver, byScreen("send-preview"), "the preview on the next press", 60_000);
  });

  it("ends a submission the service never answers at the time-out on the original payment, and its check sends the same payment once", async () => {
    const before = await submissions();
    await composePrivate("0.0003");
    await openVaultDialog("private");
    await control("fail-next", { mode: "hang", path: "/api/transfers" });
    await authorize();
    await waitUntil(async () => (await statusText()) === UNVERIFIED || undefined, "the unverified submission", 45_000);
    const operation = (await (await shown("payment-status-operation")).getText()).trim();
    await screenshot("sent-payment-submit-timeout");
    await (await shown("check-original-payment")).click();
    await shown("transfer-receipt", "the receipt after the check", 60_000);
    const counted = Object.entries(await submissions()).filter(([key, count]) => before[key] !== count);
    // The hung request never reached the service's handler; the check's retry is the one it took.
    expect(Object.fromEntries(counted)).toEqual({ [`private:${operation}`]: 1 });
  });

  it("retries a payment refused with HTTP 500 as the same signed payment after a lock and an unlock, when the service holds no record of it", async () => {
    const before = await submissions();
    await composePrivate("0.0004");
    await openVaultDialog("private");
    await control("fail-next", { mode: "500", path: "/api/transfers" });
    await authorize();
    await waitUntil(async () => (await statusText()) === UNVERIFIED || undefined, "the refused submission", 60_000);
    const operation = (await (await shown("payment-status-operation")).getText()).trim();

    await page.call("session", "resetDesktopSession");
    await page.call("bridge", "lock");
    await page.call("bridge", "unlock", localWalletId, PASSWORD);
    await navigateInPage(session.driver, "/");
    await navigateInPage(session.driver, "/send");
    expect((await (await shown("payment-status-operation", "the original payment", 60_000)).getText()).trim()).toBe(operation);
    await (await shown("check-original-payment")).click();
    await shown("transfer-receipt", "the receipt of the retried payment", 60_000);
    const counted = Object.entries(await submissions()).filter(([key, count]) => before[key] !== count);
    expect(Object.fromEntries(counted)).toEqual({ [`private:${operation}`]: 1 });
  });

  it("lists a payout to a Bitcoin address from the Private balance in Activity with its whole debit, and completes it there once settled", async () => {
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await shown("compose-form", "the compose form", 60_000);
    await clickEnabled("type-bitcoin");
    await compose(REGTEST, "0.001");
    await fundsCheck("ready");
    await openVaultDialog("balanceRoute");
    await authorize();
    await shown("pending-route-card", "the pending route card", 60_000);

    await navigateInPage(session.driver, "/activity");
    const route = await waitUntil(async () => {
      const rows = await script<string[]>("return [...document.querySelectorAll('[data-activity-table] tbody[data-event-id^=\\'balance-route:\\']')].map((b) => b.textContent);");
      return rows.length === 1 ? rows[0] : undefined;
    }, "the payout in the activity log", 60_000);
    expect(route).toContain("Velmorant Private → Bitcoin");
    expect(route).toContain("-0.00101910 BTC");
    await screenshot("sent-payout-activity");

    await control("settlement", { afterMs: 0 });
    try {
      await waitUntil(async () => {
        const rows = await script<string[]>("return [...document.querySelectorAll('[data-activity-table] tbody[data-event-id^=\\'balance-route:\\']')].map((b) => b.textContent);");
        return rows.some((row) => row.includes("Completed")) || undefined;
      }, "the payout to complete", 60_000);
    } finally {
      await control("settlement", { afterMs: null });
    }
  });

  it("lists a route from the chain to the wallet's own Private address as its debit and its credit, which add up to the balance's change", async () => {
    // the wallet's Bitcoin account, registered by the receive page, holds the coins the route spends
    await navigateInPage(session.driver, "/receive");
    await waitUntil(async () => {
      const field = await visible(session.driver, byTestId("bitcoin-address-card-field"));
      return field !== undefined && /^bcrt1q/.test(String(await field.getAttribute("value")));
    }, "the client-owned receive address", 60_000);
    await control("funds", { walletId, privateSats: "0", confirmedSats: "400000" });
    const own = (await page.call<{ velmorant_address: string }>("bridge", "publicInfo")).velmorant_address;
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await shown("compose-form", "the compose form", 60_000);
    await compose(own, "0.001");
    // the preview is asked for once the form has checked the typed text, as a user sees it do
    await openVaultDialog("balanceRoute", { beforePreview: () => fundsCheck("ready") });
    await authorize();
    await shown("pending-route-card", "the pending route card", 60_000);
    const { operationId } = JSON.parse((await script<string | null>(`return localStorage.getItem('velmorant.pending-send.v1.${walletId}')`)) ?? "{}") as { operationId: string };
    await control("route-state", { id: operationId, state: "COMPLETED" });
    await shown("transfer-receipt", "the route's receipt", 60_000);

    const { accessToken } = await page.call<{ accessToken: string }>("session", "getDesktopSession");
    const read = (path: string) => page.call<{ availableSats: string }>("runtime", "apiRequest", path, { headers: { authorization: `Bearer ${accessToken}` } });
    const change = BigInt((await read("/wallet/summary")).availableSats) + BigInt((await read("/bitcoin/balance")).availableSats) - 400_000n;
    await navigateInPage(session.driver, "/activity");
    const rows = await waitUntil(async () => {
      const found = await script<string[]>(
        `return [...document.querySelectorAll('[data-activity-table] tbody[data-event-id^="balance-route:${operationId}"]')].map((b) => b.textContent);`,
      );
      return found.length === 2 ? found : undefined;
    }, "the route's debit and credit in the activity log", 60_000);
    const sats = rows.map((row) => {
      const [, sign, whole, fraction] = /([+-]?)(\d+)\.(\d{8}) BTC/.exec(row) ?? ["", "", "0", "0"];
      return (sign === "-" ? -1n : 1n) * (BigInt(whole!) * 100_000_000n + BigInt(fraction!));
    });
    expect(sats.some((amount) => amount === 100_000n)).toBe(true);
    expect(sats.reduce((sum, amount) => sum + amount, 0n)).toBe(change);
    await screenshot("sent-route-own-private-activity");
  });
});
