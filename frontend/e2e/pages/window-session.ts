// Starting the desktop program for a window test: the automation arguments, a data folder of the
// test's own, and a session whose page has booted and whose bridge answers.

import { mkdtempSync } from "node:fs";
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
