// Wallet preferences, notifications and contacts in the real window against the stand-in wallet
// service: the theme of the stored preference, a toast for a new activity event, the notification
// area's keyboard path and accessibility, and the native contact book driven through the page's
// own contact operations, including the move of contacts kept by earlier versions. Fails unless
// VELMORANT_DESKTOP_BINARY names the program and the stand-in (with --control) answers; see run.sh.

import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { Key } from "selenium-webdriver";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { axeViolations } from "./axe";
import type { DriverSession } from "./driver";
import type { pageModules } from "./in-page";
import { legacyContacts, type LegacyContact } from "./pages/legacy-contacts";
import { ARTIFACTS_DIR, navigateInPage } from "./pages/window";
import { automationArgs, createVerifiedWallet, freshDataDir, startWindow } from "./pages/window-session";
import { control, desktopBinary, requireStandin } from "./standin";

const binary = desktopBinary();
await requireStandin();
const PASSWORD = "Prefs-Horse-Battery-5";
const AREA = '[aria-label="Notifications (F8)"]';
const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const PRIVATE_2 = "velmo1pllhdmn9m42vcsamx24zrxgs3qrl7ahwv4yt4wl";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";

interface Book {
  contacts: LegacyContact[];
  revision: string | null;
}

describe("preferences, notifications and contacts", () => {
  let session: DriverSession;
  let page: ReturnType<typeof pageModules>;
  let localWalletId = "";
  let walletId = "";

  const script = <T>(code: string, ...args: unknown[]) => session.driver.executeScript<T>(code, ...args);

  async function waitFor<T>(probe: () => Promise<T | null | undefined | false>, what: string, timeoutMs = 60_000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const value = await probe();
      if (value !== null && value !== undefined && value !== false) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
      await new Promise((r) => setTimeout(r, 200));
    }
  }

  const rootTheme = () =>
    script<[string, string]>("return [document.documentElement.className, document.documentElement.style.colorScheme]");

  async function screenshot(name: string) {
    mkdirSync(ARTIFACTS_DIR, { recursive: true });
    writeFileSync(join(ARTIFACTS_DIR, name), Buffer.from(await session.driver.takeScreenshot(), "base64"));
  }

  /**
   * Ends the service session (as the wallet-phase gate does after a lock), locks and unlocks, signs
   * in again and opens the overview, inside the application layout.
   */
  async function newSession() {
    await page.call("session", "resetDesktopSession");
    await page.call("bridge", "lock");
    await page.call("bridge", "unlock", localWalletId, PASSWORD);
    const signedIn = await page.call<{ walletId: string }>("session", "getDesktopSession");
    expect(signedIn.walletId).toBe(walletId);
    await navigateInPage(session.driver, "/");
    await waitFor(() => script<boolean>("return document.querySelector('nav[aria-label=Velmorant]') !== null"), "the layout");
  }

  beforeAll(async () => {
    await control("reset", {});
    ({ session, page } = await startWindow(binary!, automationArgs(), freshDataDir("preferences-contacts-")));
    ({ localWalletId, walletId } = await createVerifiedWallet(page, PASSWORD, "Preferences Wallet"));
  });

  afterAll(async () => {
    await session?.close();
  });

  it("shows the stored theme of each new session; the page is dark outside one", async () => {
    await control("preferences", { walletId, theme: "light" });
    await newSession();
    expect(await waitFor(async () => ((await rootTheme())[0].split(" ").includes("light") ? rootTheme() : null), "the light theme"))
      .toEqual([expect.stringMatching(/\blight\b/), "light"]);
    expect((await rootTheme())[0].split(" ")).not.toContain("dark");
    await screenshot("theme-light.png");

    // Preferences are read once per session: a change made elsewhere shows with the next one.
    await control("preferences", { walletId, theme: "dark" });
    await new Promise((r) => setTimeout(r, 1500));
    expect((await rootTheme())[1]).toBe("light");
    await newSession();
    await waitFor(async () => (await rootTheme())[1] === "dark", "the dark theme");
    expect((await rootTheme())[0].split(" ")).toContain("dark");
  });

  it("shows one toast for a new activity event, and F8 reaches the notification area", async () => {
    await control("preferences", { walletId, notificationsEnabled: true, showTransactionAmounts: false });
    await newSession();
    // The watcher's first list is only remembered; wait until it has been read.
    await waitFor(() => script<boolean>(
      "return performance.getEntriesByType('resource').some((e) => e.name.includes('/api/activity'))",
    ), "the first activity list");
    await new Promise((r) => setTimeout(r, 1000));
    await control("activity", { walletId, id: "e2e-received-1", type: "received", direction: "incoming", status: "pending",
      amountSats: "125000", title: "Received 0.00125 BTC", description: "From the e2e test" });
    const shown = await waitFor(async () => {
      const toasts = await script<string[]>(
        `return [...document.querySelectorAll('${AREA} [data-slot=toast][data-state=open]')].map((t) => t.textContent);`,
      );
      return toasts.length > 0 ? toasts : null;
    }, "a toast", 60_000);
    expect(shown).toHaveLength(1);
    expect(shown[0]).toContain("Incoming transactions");
    expect(shown[0]).toContain("Incoming amount hidden");
    expect(shown[0]).not.toContain("0.00125");
    await screenshot("toast.png");

    expect(await axeViolations(session.driver, AREA)).toEqual([]);

    await session.driver.actions().keyDown(Key.F8).keyUp(Key.F8).perform();
    await waitFor(() => script<boolean>(`return document.activeElement?.closest('${AREA}') !== null`), "focus in the notification area", 60_000);
  });

  it("moves contacts kept by an earlier version into the empty native book once", async () => {
    const legacy = legacyContacts(session.driver);
    const kept: LegacyContact[] = [
      { id: "11111111-1111-4111-8111-111111111111", name: "Alice", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" },
      { id: "22222222-2222-4222-8222-222222222222", name: "Bob", privateAddress: "", bitcoinAddress: REGTEST, network: "regtest" },
    ];
    await legacy.write(walletId, kept);
    const book = await page.call<Book>("contacts", "loadContactBook", walletId);
    expect(book.contacts).toEqual(kept);
    expect(book.revision).toMatch(/^[0-9a-f]{64}$/);
    expect(await legacy.read(walletId)).toBeNull();
    expect(await page.call<Book>("contacts", "loadContactBook", walletId)).toEqual(book);
  });

  it("adds and edits contacts in the native book, and refuses a change based on a stale read", async () => {
    const read = await page.call<Book>("contacts", "loadContactBook", walletId);
    const carol = { id: "33333333-3333-4333-8333-333333333333", name: "Carol", privateAddress: PRIVATE_2, bitcoinAddress: "", network: "mainnet" };
    const added = await page.call<Book>("contacts", "changeContactBook", walletId, read, [...read.contacts, carol]);
    expect(added.contacts.map((c) => c.name)).toEqual(["Alice", "Bob", "Carol"]);
    expect(added.revision).not.toBe(read.revision);

    const renamed = added.contacts.map((c) => (c.id === carol.id ? { ...c, name: "Carol Smith" } : c));
    const edited = await page.call<Book>("contacts", "changeContactBook", walletId, added, renamed);
    expect(edited.contacts[2]).toEqual({ ...carol, name: "Carol Smith" });

    const stale = await page.failure("contacts", "changeContactBook", walletId, added, added.contacts.slice(0, 1));
    expect(stale).toMatchObject({ code: "conflict" });
    expect((await page.call<Book>("contacts", "loadContactBook", walletId)).contacts).toEqual(edited.contacts);
  });

  it("leaves a legacy record that does not decrypt in place and fails every load as unavailable", async () => {
    const legacy = legacyContacts(session.driver);
    await legacy.write(walletId, [], { revision: "legacy-revision-2", tamper: true });
    expect(await page.failure("contacts", "loadContactBook", walletId)).toMatchObject({ code: "unavailable" });
    expect(await page.failure("contacts", "loadContactBook", walletId)).toMatchObject({ code: "unavailable" });
    expect(await legacy.read(walletId)).toMatchObject({ revision: "legacy-revision-2" });
    await legacy.remove(walletId);
    expect((await page.call<Book>("contacts", "loadContactBook", walletId)).contacts.map((c) => c.name)).toEqual([
      "Alice", "Bob", "Carol Smith",
    ]);
  });
});
