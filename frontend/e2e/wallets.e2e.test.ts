// The wallet screens of the setup page in the real window, against the stand-in wallet service:
// a restore that the service answers with a demanded second factor (a wrong code, then the right
// one), the wallet list (removal through the browser's confirmation, backup export to a file on
// disk, lock), the backup imported again, a watch-only import, a recovery package uploaded and
// then restored in a fresh profile from the downloaded file and the key the page showed once, the
// unlock lockout, a completion the service refuses, and the list right to left in Arabic.
// Every test starts on a profile of its own with the service's state reset and builds what it
// needs (a restored wallet, an exported backup, an uploaded package) itself, so one failure fails
// one test.

import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { seriousViolations } from "./axe";
import { openSession, type DriverSession } from "./driver";
import { downloadedBackup, walletScreens } from "./pages/wallet-screens";
import { saveScreenshot, TEXT_HUGS_RIGHT } from "./pages/window";
import { automationArgs, freshDataDir, writeGtkSettings } from "./pages/window-session";
import { byButton, byHeading, byTestId, click, erase, fill, goTo, onFreshElement, path, visible, waitFor } from "./pages/ui";
import { control, desktopBinary, requireStandin, totpCode } from "./standin";

const binary = desktopBinary();
await requireStandin();

const PHRASE = "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
const SECOND_PHRASE = "legal winner thank year wave sausage worth useful legal winner thank yellow";
const PASSWORD = "Restore-Horse-Battery-7";
const BACKUP_PASSWORD = "Backup-Staple-Horse-9";
const IMPORT_PASSWORD = "Import-Staple-Horse-3";
const PACKAGE_PASSWORD = "Package-Staple-Horse-5";
const SIGNET_ADDRESS = "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx";

/** Where the range header's parts are drawn: the left edges of its first and last digits and of its words. */
const RANGE_LAYOUT = `
const header = document.querySelector('[data-testid="wallet-range"]');
const numbers = header.querySelector("bdi").firstChild;
const at = (node, start, end) => { const r = document.createRange(); r.setStart(node, start); r.setEnd(node, end); return r.getBoundingClientRect().left; };
const words = [...header.childNodes].filter((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "").pop();
return { first: at(numbers, 0, 1), total: at(numbers, numbers.length - 1, numbers.length), words: at(words, 0, words.length) };
`;

interface Listed {
  wallet_id: string;
  wallet_name: string;
  wallet_kind: string;
}

describe("wallet screens in the window", () => {
  const root = freshDataDir("wallets-");
  let session: DriverSession | undefined;
  let screens: ReturnType<typeof walletScreens>;
  let downloads = "";
  let profiles = 0;

  const driver = () => session!.driver;
  const accessible = async () => expect(await seriousViolations(driver())).toEqual([]);

  async function closeWindow(): Promise<void> {
    const open = session;
    session = undefined;
    await open?.close();
  }

  /** A window on a new profile of its own (vault, keyring entries and downloads are per data directory). */
  async function openProfile(): Promise<void> {
    await closeWindow();
    const home = join(root, `profile-${++profiles}`);
    downloads = join(home, "downloads");
    mkdirSync(downloads, { recursive: true });
    writeGtkSettings(join(home, "config"), false);
    const args = automationArgs();
    session = await openSession({
      binary: binary!,
      args,
      env: {
        ...process.env,
        XDG_DATA_HOME: join(home, "data"),
        XDG_CONFIG_HOME: join(home, "config"),
        VELMORANT_TEST_DOWNLOAD_DIR: downloads,
      },
    });
    screens = walletScreens(session.driver);
    await visible(driver(), byTestId("setup-menu"), 60_000);
  }

  /** A new profile on a service that knows no wallet yet. */
  async function freshStart(): Promise<void> {
    await control("reset", {});
    await openProfile();
  }

  const invoke = <T>(command: string) =>
    driver().executeAsyncScript<T>(
      "const [command, done] = [arguments[0], arguments[arguments.length - 1]]; window.__VELMORANT_HOST__.invoke(command, {}).then(done, (e) => done({ error: String(e) }));",
      command,
    );

  const listed = () =>
    driver().executeAsyncScript<Listed[]>(
      "const done = arguments[arguments.length - 1]; window.__VELMORANT_HOST__.invoke('list_local_wallets', {}).then(done, () => done([]));",
    );

  /**
   * The service's records of the open wallet, found by its identity key (a program elsewhere on
   * this service, signing in again after the reset, registers its own wallet beside ours).
   */
  async function serviceRecords(): Promise<Array<{ walletId: string }>> {
    const info = await invoke<{ wallet_identity_public_key?: string }>("get_public_wallet_info");
    expect(info.wallet_identity_public_key).toBeTruthy();
    const all = (await control("state")).wallets as Array<{ walletId: string; identityKey: string }>;
    return all.filter((w) => w.identityKey === info.wallet_identity_public_key);
  }

  async function openList(): Promise<void> {
    await goTo(driver(), "/wallet-setup");
    await screens.listShown();
  }

  async function toMenu(): Promise<void> {
    await click(driver(), By.css(".qor-setup-back"));
    await visible(driver(), byTestId("setup-menu"), 60_000);
  }

  const chooseCard = (title: string) => click(driver(), byButton(title));
  const waitForPath = (expected: string) => waitFor(async () => (await path(driver())) === expected, `the route ${expected}`, 60_000);

  /** The phrase restored the way a user restores it; the wallet is open on the overview. */
  async function restored(name = "Phrase Wallet"): Promise<void> {
    await chooseCard("Restore Wallet");
    await screens.restore(PHRASE, name, PASSWORD);
    await waitForPath("/");
  }

  /** Opens the management of the listed wallet. */
  async function manage(name: string): Promise<void> {
    await openList();
    await screens.expand(name);
    await screens.manage();
  }

  const exportField = (placeholder: string) => By.css(`form[aria-labelledby^="export-"] input[placeholder="${placeholder}"]`);
  const exportAlert = By.css('form[aria-labelledby^="export-"] [role="alert"]');

  /** Fills the export form of the managed wallet with this vault password and asks for the file. */
  async function exportWith(vaultPassword: string): Promise<void> {
    await fill(driver(), exportField("New backup encryption password"), BACKUP_PASSWORD);
    await fill(driver(), exportField("Confirm backup password"), BACKUP_PASSWORD);
    await fill(driver(), exportField("Vault Password"), vaultPassword);
    await click(driver(), byButton("Download Encrypted Backup"));
  }

  /** Exports the open wallet's backup from its management; the file on disk, whole. */
  async function exportBackup(): Promise<{ file: string; before: number; backup: Record<string, unknown> }> {
    await manage("Phrase Wallet");
    const before = Date.now();
    await exportWith(PASSWORD);
    const { file, backup } = await downloadedBackup(downloads);
    return { file, before, backup };
  }

  /**
   * Uploads a recovery package of the open wallet from the restore card and downloads it; the
   * key the page shows once and the file. With `inspect`, the dialog and the notice are checked
   * on the way.
   */
  async function uploadPackage(inspect = false): Promise<{ key: string; file: string }> {
    await openList();
    await toMenu();
    await chooseCard("Restore Wallet");
    await visible(driver(), byHeading("Encrypted Recovery Package"));
    await click(driver(), byButton("Create & Upload"));
    await visible(driver(), By.css('[role="dialog"]'));
    if (inspect) await accessible();
    await screens.answerDialog(PASSWORD);
    expect(await screens.status()).toBe("Package uploaded. Save the Recovery Key separately; it cannot be recovered.");
    const shown = await visible(driver(), byTestId("recovery-key"));
    const key = await shown.getText();
    if (inspect) {
      expect(await (await visible(driver(), byTestId("recovery-key-notice"))).getText()).toContain(
        "Recovery Key — shown only now. Write it down and keep it apart from the package.",
      );
      await driver().executeScript("arguments[0].scrollIntoView({ block: 'center' });", shown);
      await accessible();
      await saveScreenshot(driver(), "recovery-package-uploaded");
    }
    expect(key).toMatch(/^[A-Za-z0-9+/]{43}=$/);
    await click(driver(), byButton("Download Package"));
    const file = await waitFor(
      async () => readdirSync(downloads).find((name) => /^velmorant-recovery-package-\d+\.json$/.test(name)),
      "the package file",
      60_000,
    );
    return { key, file };
  }

  /** The downloaded file's text once it is written. */
  const fileText = (file: string) =>
    waitFor(async () => {
      const text = readFileSync(join(downloads, file), "utf8");
      return text === "" ? undefined : text;
    }, "the file's text");

  afterEach(async (context) => {
    if (context.task.result?.state === "fail" && session !== undefined) {
      await saveScreenshot(driver(), `wallets-failed-${context.task.name.replace(/\W+/g, "-")}`).catch(() => {});
    }
  });

  afterAll(async () => {
    await control("restore-completion", { fail: false }).catch(() => {});
    await closeWindow();
  });

  it("restores a phrase: unknown to the service, it is approved once and the session opens", async () => {
    await freshStart();
    await chooseCard("Restore Wallet");
    await visible(driver(), byHeading("Restore Wallet"));
    await accessible();
    await screens.restore(PHRASE, "Phrase Wallet", PASSWORD);
    await waitForPath("/");
    expect((await listed()).map((w) => w.wallet_name)).toEqual(["Phrase Wallet"]);
    expect(await serviceRecords()).toHaveLength(1);
  });

  it("the list removes a wallet after the browser's confirmation", async () => {
    await freshStart();
    await restored();
    await openList();
    expect(await screens.range()).toBe("1–1 / 1 Local Wallets");
    // The list is drawn first; which wallet is open (its Active badge) comes from a second native read.
    await waitFor(async () => (await screens.badges("Phrase Wallet")).includes("Active"), "the Active badge");
    await accessible();
    await screens.expand("Phrase Wallet");
    await visible(driver(), byButton("Enter Cockpit"));
    await screens.manage();
    await accessible();
    await saveScreenshot(driver(), "wallet-list-managed-dark");
    await driver().executeScript("document.documentElement.classList.replace('dark', 'light');");
    await accessible();
    await saveScreenshot(driver(), "wallet-list-managed-light");
    await driver().executeScript("document.documentElement.classList.replace('light', 'dark');");
    const question = await screens.remove(PASSWORD);
    expect(question).toBe(
      "Remove “Phrase Wallet” from this computer? Server history remains. Continue only after verifying the recovery backup.",
    );
    await visible(driver(), byTestId("setup-menu"), 60_000);
    expect(await listed()).toEqual([]);
  });

  it("a second restore is asked for the authenticator: a wrong code, then the right one", async () => {
    await freshStart();
    await restored();
    const records = await serviceRecords();
    expect(records).toHaveLength(1);
    await manage("Phrase Wallet");
    await screens.remove(PASSWORD);
    await visible(driver(), byTestId("setup-menu"), 60_000);
    const enrolled = await control("totp", { walletId: records[0]!.walletId, enrolled: true });
    const secret = enrolled.secret as string;
    await chooseCard("Restore Wallet");
    await screens.restore(PHRASE, "Phrase Wallet", PASSWORD);
    await screens.factorForm();
    expect(await driver().findElements(By.id("restore-phrase"))).toHaveLength(0);
    await accessible();
    await saveScreenshot(driver(), "restore-factor-form");
    const right = totpCode(secret, Date.now());
    const wrong = right === "000000" ? "111111" : "000000";
    await screens.enterFactor(wrong);
    expect(await screens.cardAlert()).toBe("Invalid or already-used verification code.");
    expect(await (await visible(driver(), By.id("restore-factor"))).getAttribute("value")).toBe("");
    await screens.enterFactor(right);
    await waitForPath("/");
    expect((await listed()).map((w) => w.wallet_name)).toEqual(["Phrase Wallet"]);
    expect(await serviceRecords()).toEqual(records.map((r) => expect.objectContaining({ walletId: r.walletId })));
  });

  it("exports the open wallet's backup to a file named after the wallet, only with the vault password", async () => {
    await freshStart();
    await restored();
    await manage("Phrase Wallet");
    // Without the vault password the export cannot be asked for.
    await fill(driver(), exportField("New backup encryption password"), BACKUP_PASSWORD);
    await fill(driver(), exportField("Confirm backup password"), BACKUP_PASSWORD);
    expect(await (await visible(driver(), byButton("Download Encrypted Backup"))).isEnabled()).toBe(false);
    // A wrong one is refused (and counted like a wrong unlock); every field keeps what was typed,
    // and the vault password holds the focus, chosen whole, so the next try types over it.
    await exportWith("Not-The-Vault-Password-1");
    expect(await (await visible(driver(), exportAlert, 60_000)).getText()).toBe("Incorrect vault password.");
    const left = {
      "New backup encryption password": BACKUP_PASSWORD,
      "Confirm backup password": BACKUP_PASSWORD,
      "Vault Password": "Not-The-Vault-Password-1",
    };
    for (const [placeholder, value] of Object.entries(left)) {
      expect(await (await visible(driver(), exportField(placeholder))).getAttribute("value")).toBe(value);
    }
    expect(
      await driver().executeScript<[string, number, number]>(
        "const f = document.activeElement; return [f?.getAttribute('placeholder') ?? '', f?.selectionStart ?? -1, f?.selectionEnd ?? -1];",
      ),
    ).toEqual(["Vault Password", 0, "Not-The-Vault-Password-1".length]);
    expect(readdirSync(downloads).filter((name) => name.endsWith(".velmorant-wallet-backup.json"))).toEqual([]);
    // The right one, once the short lockout of the wrong one has run out.
    const before = Date.now();
    await waitFor(async () => {
      await exportWith(PASSWORD);
      return waitFor(
        async () => {
          if (readdirSync(downloads).some((name) => name.endsWith(".velmorant-wallet-backup.json"))) return "exported";
          const shown = await driver().findElements(exportAlert);
          const message = shown.length > 0 ? await shown[0]!.getText() : "";
          if (message.startsWith("Too many wrong passwords.")) return "held";
          expect(["", "Incorrect vault password."]).toContain(message);
          return undefined;
        },
        "the export's answer",
        60_000,
      ).then((answer) => answer === "exported");
    }, "an export after the lockout", 120_000);
    const { file, backup } = await downloadedBackup(downloads);
    const match = /^phrase_wallet-(\d+)\.velmorant-wallet-backup\.json$/.exec(file);
    expect(match).not.toBeNull();
    expect(Number(match![1])).toBeGreaterThanOrEqual(before);
    expect(Object.keys(backup)).toHaveLength(6);
    expect(JSON.stringify(backup)).not.toContain("abandon");
    expect(await (await visible(driver(), exportField("New backup encryption password"))).getAttribute("value")).toBe("");
    // the form says where the file went
    const saved = await visible(driver(), By.css('[data-testid="backup-saved"]'), 60_000);
    expect((await saved.getText()).replace(/[\u2066\u2069]/g, "")).toBe(`Backup saved to ${join(downloads, file)}.`);
  });

  it("Lock Vault locks the wallet; removing it then returns to the menu", async () => {
    await freshStart();
    await restored();
    await manage("Phrase Wallet");
    await click(driver(), byButton("Lock Vault"));
    const [wallet] = await listed();
    await visible(driver(), By.id(`unlock-${wallet!.wallet_id}`));
    expect(await screens.badges("Phrase Wallet")).not.toContain("Active");
    await screens.remove(PASSWORD);
    await visible(driver(), byTestId("setup-menu"), 60_000);
    expect(await listed()).toEqual([]);
  });

  it("imports the exported backup under a new vault password", async () => {
    await freshStart();
    await restored();
    const { file } = await exportBackup();
    await screens.remove(PASSWORD);
    await visible(driver(), byTestId("setup-menu"), 60_000);
    await chooseCard("Import Backup");
    await screens.chooseFile(By.xpath('//section[.//h2[normalize-space(.)="Import Backup"]]'), file, readFileSync(join(downloads, file), "utf8"));
    await visible(driver(), byButton(file));
    await accessible();
    await fill(driver(), By.id("import-wallet-name"), "Imported Phrase");
    await fill(driver(), By.id("import-backup-pwd"), BACKUP_PASSWORD);
    await fill(driver(), By.id("import-local-pwd"), IMPORT_PASSWORD);
    await fill(driver(), By.id("import-local-pwd-confirm"), IMPORT_PASSWORD);
    await click(driver(), byButton("Import Backup"));
    await waitForPath("/");
    expect((await listed()).map((w) => w.wallet_name)).toEqual(["Imported Phrase"]);
  });

  it("imports a watch-only signet address beside a full wallet; it opens with Open Monitoring", async () => {
    await freshStart();
    await restored();
    await openList();
    await toMenu();
    await chooseCard("Import Backup");
    await click(driver(), byButton("Import Watch-Only Wallet"));
    await visible(driver(), byHeading("Watch-only Wallet"));
    await accessible();
    await driver().executeScript(
      "const select = document.getElementById('watch-network'); select.value = 'signet'; select.dispatchEvent(new Event('change', { bubbles: true }));",
    );
    await fill(driver(), By.id("watch-source"), SIGNET_ADDRESS);
    await click(driver(), byButton("Import Watch-Only"));
    // The route becomes "/", where the wallet-phase gate decides what a watch-only wallet sees.
    const wallets = await waitFor(async () => {
      const all = await listed();
      return all.length === 2 ? all : undefined;
    }, "the watch-only wallet");
    expect(wallets.map((w) => [w.wallet_name, w.wallet_kind])).toEqual([
      ["Phrase Wallet", "full"],
      ["Watch Only", "watch_only"],
    ]);
    await openList();
    expect(await screens.badges("Watch Only")).toContain("Watch-Only");
    await screens.expand("Watch Only");
    await visible(driver(), byButton("Open Monitoring"));
  });

  it("uploads a recovery package: the key is shown once and the package is offered as a file", async () => {
    await freshStart();
    await restored();
    const { file } = await uploadPackage(true);
    await visible(driver(), By.xpath('//p[normalize-space(.)="Encrypted packages stored on this account:"]'));
    const queued = await driver().executeScript<string>("return localStorage.getItem('velmorant.audit.queue.v1') ?? '';");
    expect(queued).toContain("RECOVERY_PACKAGE_UPLOADED");
    // The stored package is fetched back as the same text into the emptied field, then deleted
    // from the account.
    await erase(driver(), await visible(driver(), By.id("recovery-package-text")));
    await click(
      driver(),
      By.xpath('//p[normalize-space(.)="Encrypted packages stored on this account:"]/following-sibling::ul/li[1]/button[1]'),
    );
    await waitFor(
      async () => (await screens.status()) === "Ciphertext fetched. Enter the locally saved Recovery Key to decrypt.",
      "the fetched package",
    );
    const fetched = await (await visible(driver(), By.id("recovery-package-text"))).getAttribute("value");
    expect(fetched).toBe(await fileText(file));
    await click(driver(), byButton("Delete"));
    await waitFor(async () => (await driver().findElements(byButton("Delete"))).length === 0, "the deleted package to leave the list");
    // Leaving the card drops the key: it is not shown again.
    await toMenu();
    await chooseCard("Restore Wallet");
    await visible(driver(), byHeading("Encrypted Recovery Package"));
    expect(await driver().findElements(byTestId("recovery-key"))).toHaveLength(0);
  });

  it("a completion the service refuses leaves the restored wallet stored, locked, and says so", async () => {
    await freshStart();
    await control("restore-completion", { fail: true });
    try {
      await chooseCard("Restore Wallet");
      await screens.restore(SECOND_PHRASE, "Second Wallet", PASSWORD);
      expect(await screens.cardAlert()).toBe(
        "Wallet saved after authorisation, but server completion failed. Do not attempt another restoration until its status is checked.",
      );
    } finally {
      await control("restore-completion", { fail: false });
    }
    expect((await listed()).map((w) => w.wallet_name)).toContain("Second Wallet");
    const open = await driver().executeAsyncScript<string>(
      "const done = arguments[arguments.length - 1]; window.__VELMORANT_HOST__.invoke('security_status', {}).then((s) => done(JSON.stringify(s)), (e) => done(String(e)));",
    );
    expect(JSON.parse(open).state).toBe("LOCKED");
  });

  it("in a fresh profile the package file and the key restore the wallet", async () => {
    await freshStart();
    await restored();
    const { key, file } = await uploadPackage();
    const text = await fileText(file);
    await openProfile();
    await chooseCard("Restore Wallet");
    await visible(driver(), byHeading("Encrypted Recovery Package"));
    await screens.chooseFile(By.xpath('//section[.//h2[normalize-space(.)="Encrypted Recovery Package"]]'), file, text);
    await fill(driver(), By.id("recovery-key"), key);
    await click(driver(), byButton("Decrypt & Restore Locally"));
    await visible(driver(), By.css('[role="dialog"]'));
    const confirm = await driver().findElement(By.xpath('//*[@role="dialog"]//button[normalize-space(.)="Confirm"]'));
    await (await driver().findElement(By.css('[role="dialog"] input'))).sendKeys("short");
    expect(await confirm.isEnabled()).toBe(false);
    await erase(driver(), await driver().findElement(By.css('[role="dialog"] input')));
    await accessible();
    // The dialog takes the password and Enter from the keyboard.
    await (await driver().findElement(By.css('[role="dialog"] input'))).sendKeys(PACKAGE_PASSWORD, Key.ENTER);
    await waitFor(async () => (await driver().findElements(By.css('[role="dialog"]'))).length === 0, "the dialog to close");
    expect(await screens.status()).toBe("Wallet restored locally. The server never received the Recovery Key.");
    expect((await listed()).map((w) => w.wallet_name)).toEqual(["Recovered Wallet"]);
  });

  it("wrong unlock passwords lead to the lockout; the right one opens the wallet after it", async () => {
    await freshStart();
    await restored();
    await openList();
    await toMenu();
    await chooseCard("Open Existing Wallet");
    await screens.listShown();
    await manage("Phrase Wallet");
    await click(driver(), byButton("Lock Vault"));
    const [wallet] = await listed();
    const field = await visible(driver(), By.id(`unlock-${wallet!.wallet_id}`));
    await field.sendKeys("Wrong-Horse");
    expect(await (await visible(driver(), byButton("Unlock Wallet"))).isEnabled()).toBe(false);
    await field.sendKeys(Key.ENTER);
    expect(await field.getAttribute("value")).toBe("Wrong-Horse");
    await field.sendKeys("-12", Key.ENTER);
    // the core's text in the user's language, in the card
    expect(await screens.error()).toBe("Incorrect vault password.");
    expect(await field.getAttribute("aria-describedby")).toBe(`unlock-error-${wallet!.wallet_id}`);
    expect(await field.getAttribute("value")).toBe("");
    // Each failure holds unlocks for a while; a further wrong password meets that hold.
    await waitFor(async () => {
      await field.sendKeys("Wrong-Horse-12", Key.ENTER);
      return /^Too many wrong passwords\. Try again in (\d+ s|a moment)\.$/.test(await screens.error());
    }, "the lockout", 60_000);
    // Each attempt is tried again only once it was answered: the wallet opened; the card emptied
    // its field (as every attempt it sends does when it starts) and says why the core refused; or,
    // while the page knows the lockout runs, nothing was sent and the typed password stayed.
    const attemptAnswered = () =>
      waitFor(
        () =>
          onFreshElement(async () => {
            if ((await path(driver())) === "/" || (await driver().findElements(byButton("Enter Cockpit"))).length > 0) return "opened";
            const [shown] = await driver().findElements(By.id(`unlock-${wallet!.wallet_id}`));
            if (shown === undefined) return undefined;
            const value = await shown.getAttribute("value");
            const [line] = await driver().findElements(byTestId("unlock-error"));
            if (line === undefined) return undefined;
            if (value === "") return "refused";
            if (value === PASSWORD && /^Too many wrong passwords\./.test(await line.getText())) return "held";
            return undefined;
          }),
        "the answer to the unlock",
        60_000,
      );
    await waitFor(async () => {
      await screens.unlock(wallet!.wallet_id, PASSWORD);
      const answer = await attemptAnswered();
      if (answer === "held") {
        // The line goes by itself once the wait has ended, and what was typed is still there.
        await waitFor(async () => (await driver().findElements(byTestId("unlock-error"))).length === 0 || undefined, "the lockout line to go", 120_000);
        expect(await (await visible(driver(), By.id(`unlock-${wallet!.wallet_id}`))).getAttribute("value")).toBe(PASSWORD);
      }
      return answer === "opened";
    }, "the unlock after the lockout", 120_000);
  });

  it("the list is written right to left in Arabic, reachable by keyboard and accessible", async () => {
    await freshStart();
    await restored();
    await goTo(driver(), "/wallet-setup");
    await driver().executeScript("localStorage.setItem('velmorant-locale', 'ar'); location.reload();");
    await visible(driver(), byTestId("wallet-range"), 60_000);
    expect(await driver().executeScript<string>("return getComputedStyle(document.querySelector('[data-testid=\"wallet-list\"]')).direction;")).toBe("rtl");
    const layout = await onFreshElement(async () =>
      driver().executeScript<{ rightGap: number; leftGap: number }>(TEXT_HUGS_RIGHT, await visible(driver(), byTestId("wallet-range"))),
    );
    expect(layout.rightGap).toBeLessThan(2);
    // The screen's title speaks Arabic (the back link keeps its fixed English); the range's numbers read left to right
    // ("1–1 / 1": the first number at the left, the total at the right) at the right of the words.
    expect(await (await visible(driver(), By.css("h1"))).getText()).toBe("فتح محفظة موجودة");
    expect((await (await visible(driver(), By.css(".qor-setup-back"))).getText()).trim()).toBe("BACK TO MENU");
    // its arrow points back the way Arabic reads, to the right, as the list's other arrows turn
    expect(await driver().executeScript<string>("return getComputedStyle(document.querySelector('.qor-setup-back svg')).rotate;")).toBe("180deg");
    const range = await driver().executeScript<{ first: number; total: number; words: number }>(RANGE_LAYOUT);
    expect(range.first).toBeLessThan(range.total);
    expect(range.words).toBeLessThan(range.first);
    for (const theme of ["dark", "light"] as const) {
      await driver().executeScript("document.documentElement.classList.remove('light', 'dark'); document.documentElement.classList.add(arguments[0]);", theme);
      await accessible();
      await saveScreenshot(driver(), `wallet-list-ar-${theme}`);
    }
    await onFreshElement(async () => (await screens.card("Phrase Wallet")).findElement(By.css("button")).sendKeys(Key.ENTER));
    await visible(driver(), By.css('[data-testid="wallet-card"] button[aria-expanded="true"]'));
    await saveScreenshot(driver(), "wallet-list-ar-expanded-light");
    // The import screen in Arabic, in both themes.
    await click(driver(), By.css(".qor-setup-back"));
    await visible(driver(), byTestId("setup-menu"), 60_000);
    await chooseCard("استيراد نسخة احتياطية");
    expect(await (await visible(driver(), By.css('[role="separator"]'))).getText()).toBe("OR");
    await visible(driver(), byButton("Import Watch-Only Wallet"));
    for (const theme of ["dark", "light"] as const) {
      await driver().executeScript("document.documentElement.classList.remove('light', 'dark'); document.documentElement.classList.add(arguments[0]);", theme);
      await accessible();
      await saveScreenshot(driver(), `import-backup-ar-${theme}`);
    }
    await driver().executeScript("localStorage.removeItem('velmorant-locale');");
  });
});
