// Starting the desktop program for a window test: the automation arguments, a data folder (or a
// whole home without animations) of the test's own, a session whose page has booted and whose
// bridge answers, and a new wallet to work with.

import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { openSession, type DriverSession } from "../driver";
import { pageModules } from "../in-page";
import { pageReady, waitUntil } from "./window";

/** The program's arguments for a window test (VELMORANT_E2E_ARGS, or just the automation switch). */
export const automationArgs = (): string[] =>
  (process.env.VELMORANT_E2E_ARGS ?? "--automation").split(" ").filter((a) => a !== "");

/** A new, empty data folder under the run's data home, named with this prefix. */
export const freshDataDir = (prefix: string): string => mkdtempSync(join(process.env.XDG_DATA_HOME ?? tmpdir(), prefix));

/** Writes GTK's settings into this config folder: animations on or off for the windows that read it. */
export function writeGtkSettings(configDir: string, animations: boolean): void {
  mkdirSync(join(configDir, "gtk-3.0"), { recursive: true });
  writeFileSync(join(configDir, "gtk-3.0", "settings.ini"), `[Settings]\ngtk-enable-animations=${animations ? 1 : 0}\n`);
}

/**
 * The program's environment on a new home of its own under the run's data home (its data and
 * config folders), with GTK animations off: the page then prefers reduced motion and skips the
 * start intro.
 */
export function homeWithoutAnimations(prefix: string): NodeJS.ProcessEnv {
  const home = freshDataDir(prefix);
  writeGtkSettings(join(home, "config"), false);
  return { ...process.env, XDG_DATA_HOME: join(home, "data"), XDG_CONFIG_HOME: join(home, "config") };
}

/**
 * The run's environment with GTK animations on, in a config folder of its own (the run's lanes
 * switch them off): the page plays its start intro.
 */
export function configWithAnimations(prefix: string): NodeJS.ProcessEnv {
  const config = freshDataDir(prefix);
  writeGtkSettings(config, true);
  return { ...process.env, XDG_CONFIG_HOME: config };
}

/** Starts the program on this data folder and waits until the page has booted and its bridge answers. */
export async function startWindow(binary: string, args: string[], data: string) {
  const session: DriverSession = await openSession({ binary, args, env: { ...process.env, XDG_DATA_HOME: data } });
  const page = pageModules(session.driver);
  await pageReady(session.driver);
  await waitUntil(async () => {
    await page.call("bridge", "status");
    return true;
  }, "the page's bridge", 120_000);
  return { session, page };
}

/** A new wallet whose recovery words were checked, unlocked, with its service session. */
export async function createVerifiedWallet(page: ReturnType<typeof pageModules>, password: string, name: string) {
  const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
    "bridge", "create", password, name, password,
  );
  const localWalletId = staged.wallet.wallet_id;
  await page.call("bridge", "verifyRecoveryWords", localWalletId, staged.verification_indices,
    staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
  const walletId = (await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId;
  return { localWalletId, walletId };
}
