// The send page's monitors in the real window against the stand-in wallet service: the recent
// approvals under the form, a wallet's active route found by the route monitor and shown as the
// pending route card until it completes, and an external payment past its three hours let go by
// the presentation monitor. Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in
// (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { createVerifiedWallet } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byTestId, navigateInPage, saveScreenshot, visible, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Monitor-Horse-Battery-7";
const THREE_HOURS_AND_A_SECOND = 3 * 3_600_000 + 1_000;

describe("send monitors", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);
  const shown = (id: string, what = id) => waitVisible(session.driver, byTestId(id), what, 60_000);
  const pendingRecord = () => script<string | null>("return localStorage.getItem(arguments[0]);", `velmorant.pending-send.v1.${walletId}`);
  const history = async () => JSON.parse((await script<string | null>("return localStorage.getItem(arguments[0]);", `velmorant.payment-history.v1.${walletId}`)) ?? "[]") as Array<{ operationId: string }>;

  /** Leaves the send page and opens it again: its monitors start afresh. */
  async function reopenSend() {
    await navigateInPage(session.driver, "/");
    await waitUntil(() => script<boolean>("return document.querySelector('[data-testid=send-form-slot]') === null;").then((gone) => gone || undefined), "the send page to go away");
    await navigateInPage(session.driver, "/send");
  }

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("send-monitors-")));
    ({ walletId } = await createVerifiedWallet(page, PASSWORD, "Monitor Wallet"));
  });

  afterAll(async () => {
    await session?.close();
  });

  it("lists the wallet's client-signed approvals under the send form", async () => {
    const { approvalId } = await control("seed-approval", { walletId });
    await navigateInPage(session.driver, "/send");
    await shown("compose-form", "the compose form");
    const panel = await shown("recent-approvals", "the recent approvals panel");
    await waitUntil(async () => (await panel.getText()).includes("40,000 sats") || undefined, "the seeded approval in the panel");
    expect(await panel.getText()).toContain("1 record");
    await (await panel.findElement({ css: "button[aria-expanded]" })).click();
    await waitUntil(async () => (await panel.getText()).includes(String(approvalId)) || undefined, "the approval's details");
    expect(await panel.getText()).toContain("40,700 sats");
    await script("arguments[0].scrollIntoView({ block: 'center' });", panel);
    await saveScreenshot(session.driver, "send-monitors-approvals");
  });

  it("makes the wallet's active route the pending route card and closes it into its receipt once it completes", async () => {
    const { id } = await control("seed-route", { walletId, state: "RESERVE_WITHDRAWAL_BROADCAST" });
    await reopenSend();
    const card = await shown("pending-route-card", "the pending route card");
    expect(await card.getText()).toContain(String(id));
    expect(JSON.parse((await pendingRecord())!)).toEqual({ walletId, kind: "balanceRoute", operationId: id });
    await saveScreenshot(session.driver, "send-monitors-route-card");

    await control("route-state", { id, state: "COMPLETED" });
    const receipt = await shown("broadcast-receipt", "the confirmed broadcast receipt");
    expect(await receipt.getText()).toContain("Transfer successful");
    expect(await pendingRecord()).toBeNull();
    expect((await history()).map((entry) => entry.operationId)).toContain(id);
    await (await receipt.findElement({ xpath: ".//button[normalize-space()='Done']" })).click();
    await shown("compose-form", "the form again");
  });

  it("lets an external payment past its three hours leave the send screen through the presentation monitor", async () => {
    const { id } = await control("seed-route", { walletId, state: "AUTHORIZED" });
    await reopenSend();
    await shown("payment-status-screen", "the status screen of the adopted route");
    expect(JSON.parse((await pendingRecord())!).operationId).toBe(id);

    await control("age-payment", { kind: "balanceRoute", id, ageMs: THREE_HOURS_AND_A_SECOND });
    await reopenSend();
    await waitUntil(async () => (await pendingRecord()) === null || undefined, "the pending record to be let go");
    await shown("compose-form", "the form once the payment left by presentation");
    expect((await history()).map((entry) => entry.operationId)).toContain(id);
    expect(await visible(session.driver, byTestId("payment-status-screen"))).toBeUndefined();
  });

  it("shows a payment that left the send page unfinished in the payments-in-progress panel on the activity page", async () => {
    const { id } = await control("seed-route", { walletId, state: "RESERVE_WITHDRAWAL_BROADCAST" });
    await reopenSend();
    await shown("pending-route-card", "the pending route card");
    // Leaving the send page moves the shown route to the payment history.
    await navigateInPage(session.driver, "/activity");
    await waitUntil(async () => (await history()).some((entry) => entry.operationId === id) || undefined, "the route in the payment history");
    const panel = await waitVisible(session.driver, byTestId("payments-in-progress"), "the payments-in-progress panel", 60_000);
    const toggle = await panel.findElement({ css: "button[aria-expanded]" });
    await toggle.click();
    await waitUntil(async () => (await panel.getText()).includes(String(id)) || undefined, "the route's row in the panel", 60_000);
    const rows = await panel.findElements(byTestId("payment-in-progress-row"));
    const texts = await Promise.all(rows.map((row) => row.getText()));
    const row = texts.find((text) => text.includes(String(id)));
    expect(row).toContain("Original payment");
    expect(row).toContain("View payment");
    await saveScreenshot(session.driver, "send-monitors-payments-in-progress");
  });
});
