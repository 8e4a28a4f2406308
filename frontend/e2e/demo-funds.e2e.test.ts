// The demo as a newcomer meets it: the stand-in credits a new wallet its demo funds (as it does
// when scripts/run.sh starts it with --demo; here through its control switch), the overview shows
// them, and a private transfer from them reaches its receipt. Fails unless VELMORANT_DESKTOP_BINARY
// names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet, openSendPage, sendForm } from "./pages/send-form";
import { byScreen, byTestId, navigateInPage, waitUntil, waitVisible } from "./pages/window";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Demo-Horse-Battery-9";
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";

describe("demo funds", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let walletId = "";
  let localWalletId = "";
  const { shown, typeInto, compose, fundsCheck, openVaultDialog, screenshot } = sendForm(() => session.driver, "demo-funds");

  beforeAll(async () => {
    await control("reset", {});
    await control("demo-funds", { enabled: true });
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("demo-funds-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Demo Wallet"));
  });

  afterAll(async () => {
    await control("demo-funds", { enabled: false }).catch(() => {});
    await session?.close();
  });

  it("shows the new wallet's demo funds on the overview and its deposits in its activity", async () => {
    await navigateInPage(session.driver, "/");
    await waitVisible(session.driver, byScreen("dashboard"), "the overview", 60_000);
    const privateCard = await waitUntil(async () => {
      for (const element of await session.driver.findElements(byTestId("balance-card"))) {
        if ((await element.getAttribute("data-variant")) === "primary" && (await element.getText()).includes("0.05")) return element;
      }
      return undefined;
    }, "the Private balance with the demo funds", 60_000);
    const text = await privateCard.getText();
    expect(text).toMatch(/0\.050*\sBTC/);
    expect(text).toContain("5,000,000 sats");
    const rows = await waitUntil(async () => {
      const texts = await session.driver.executeScript<string[]>("return [...document.querySelectorAll('[data-testid=activity-row]')].map((r) => r.textContent);");
      return texts.length >= 2 ? texts : undefined;
    }, "the demo deposits in the recent activity", 60_000);
    expect(rows.some((row) => row.includes("Regtest deposit") && row.includes("+0.02"))).toBe(true);
    expect(rows.some((row) => row.includes("+0.05"))).toBe(true);
    await screenshot("demo-funds-overview");
  });

  it("sends a private transfer from the demo funds to its receipt", async () => {
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await shown("compose-form", "the compose form", 60_000);
    await compose(PRIVATE, "0.001");
    await fundsCheck("ready");
    await openVaultDialog("private");
    await waitUntil(async () => (await shown("vault-authorize")).isEnabled(), "the authorize button", 30_000);
    await typeInto(await shown("vault-password"), PASSWORD);
    await (await shown("vault-authorize")).click();
    await shown("transfer-receipt", "the receipt", 60_000);
    expect(await (await shown("receipt-heading")).getText()).toBe("Private transfer sent");
    expect(await (await shown("receipt-recipient")).getText()).toBe(PRIVATE);
    await screenshot("demo-funds-receipt");
  });
});
