// A program started for automation lives only as long as the automation session that started it:
// when the session is deleted, or its driver dies without a word, the window closes and the
// program exits by itself (so no window is left behind when a test run is cut short).

import { describe, expect, it } from "vitest";
import { openSession, programRunning, waitForExit } from "./driver";
import { automationArgs, freshDataDir } from "./pages/window-session";
import { desktopBinary } from "./standin";

const binary = desktopBinary();
const EXIT_MS = 120_000;

describe("the program and its automation session", () => {
  const start = async (prefix: string) => {
    const data = freshDataDir(prefix);
    const session = await openSession({ binary: binary!, args: automationArgs(), env: { ...process.env, XDG_DATA_HOME: data }, acceptTerms: false });
    expect(programRunning(binary!, data)).toBe(true);
    expect(session.pid).toBeGreaterThan(0);
    return { data, session };
  };

  it("exits when its driver is killed mid-session", async () => {
    const { data, session } = await start("lifetime-killed-");
    try {
      await session.driver.getTitle();
      process.kill(session.driverPid!, "SIGKILL");
      await waitForExit(binary!, data, EXIT_MS);
    } finally {
      await session.close();
    }
  });

  it("exits when its session is deleted", async () => {
    const { data, session } = await start("lifetime-deleted-");
    try {
      await session.driver.quit();
      await waitForExit(binary!, data, EXIT_MS);
    } finally {
      await session.close();
    }
  });
});
