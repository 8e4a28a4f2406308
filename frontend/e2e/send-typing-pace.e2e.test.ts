// Fast typing on Send, in the real window against the stand-in wallet service, with a long
// history: a whole address typed through the driver's actions at more than 30 keys a second, a
// click into the amount at once and an amount typed at the same pace leave both fields exactly as
// typed (no key lost, none moved into the other field), three times over. The driver waits until
// each key has been handled; a keyboard's own events, which do not wait, are send-native-typing's.
// Fails unless VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers.

import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { clickEnabled, createVerifiedWallet, openSendPage } from "./pages/send-form";
import { automationArgs, freshDataDir, startWindow } from "./pages/window-session";
import { byTestId, saveScreenshot, waitUntil, waitVisible } from "./pages/window";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Typing-Horse-Battery-7";
/** A regtest address: checked as it is typed once the bitcoin type is chosen. */
const ADDRESS = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const AMOUNT = "7800.001";
/** 30 ms after each key: about 33 keys a second. */
const KEY_PAUSE_MS = 30;
const HISTORY = 12_000;

describe("typing fast on Send", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("send-typing-")));
    const { localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Typing Wallet");
    await control("activity/bulk", { walletId, count: HISTORY, years: 3 });
    await openSendPage(session.driver, page, localWalletId, PASSWORD, walletId);
    await waitVisible(session.driver, byTestId("compose-form"), "the compose form", 60_000);
    await clickEnabled(session.driver, "type-bitcoin");
  });

  afterAll(async () => {
    await session?.close();
  });

  /** Both fields' texts once neither has changed for a second (queued keys may still be arriving). */
  const settledValues = async () => {
    let last = "";
    let since = Date.now();
    return waitUntil(async () => {
      const values = await session.driver.executeScript<{ recipient: string; amount: string }>(
        "const v = (id) => document.querySelector('[data-testid=\"' + id + '\"]')?.value ?? ''; return { recipient: v('recipient'), amount: v('amount') };",
      );
      const now = JSON.stringify(values);
      if (now !== last) {
        last = now;
        since = Date.now();
        return undefined;
      }
      return Date.now() - since >= 1_000 ? values : undefined;
    }, "the fields to settle", 120_000);
  };

  it("keeps every key in its own field: an address at 33 keys a second, a click into the amount, an amount", async () => {
    const { driver } = session;
    for (let run = 1; run <= 3; run += 1) {
      const recipient = await waitVisible(driver, byTestId("recipient"), "the recipient field");
      const amount = await waitVisible(driver, byTestId("amount"), "the amount field");
      // start from empty fields (a select-all and an erase in each, at a user's pace)
      for (const field of [recipient, amount]) {
        await driver.actions().move({ origin: field }).press().release().perform();
        await driver.executeScript("arguments[0].select();", field);
        await driver.actions().sendKeys("\uE003").perform();
      }
      expect(await settledValues()).toEqual({ recipient: "", amount: "" });

      // one chain of native events: the keys at their pace and the click right after the last one
      let actions = driver.actions().move({ origin: recipient }).press().release();
      for (const key of ADDRESS) actions = actions.sendKeys(key).pause(KEY_PAUSE_MS);
      actions = actions.move({ origin: amount }).press().release();
      for (const key of AMOUNT) actions = actions.sendKeys(key).pause(KEY_PAUSE_MS);
      await actions.perform();

      const values = await settledValues();
      if (values.recipient !== ADDRESS || values.amount !== AMOUNT) await saveScreenshot(driver, `send-typing-run-${run}`);
      expect({ run, ...values }).toEqual({ run, recipient: ADDRESS, amount: AMOUNT });
    }
  });
});
