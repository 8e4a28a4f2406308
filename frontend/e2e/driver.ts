// Starts WebKitWebDriver and opens a session on a WebKitGTK program (the desktop wallet, or the
// driver's default browser when no binary is given).

import { spawn, type ChildProcess } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { Capabilities, WebDriver } from "selenium-webdriver";
import { acceptTermsIfShown } from "./pages/terms-screen";

const require = createRequire(import.meta.url);
const { Executor, HttpClient } = require("selenium-webdriver/http") as typeof import("selenium-webdriver/http");

export interface DriverSession {
  driver: WebDriver;
  close: () => Promise<void>;
}

export interface SessionOptions {
  binary?: string;
  args?: string[];
  env?: NodeJS.ProcessEnv;
  driverCommand?: string;
  /**
   * With a program: read and accept the terms through their screen when the profile has not
   * accepted them yet (the default), so every test starts where a returning user does. Off for
   * the tests of the start itself and of the terms screen.
   */
  acceptTerms?: boolean;
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address !== null ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(url: string, child: ChildProcess, timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
    try {
      const reply = await fetch(`${url}/status`);
      if (reply.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

/**
 * True while a process runs the given program (its first argument is that path); with a data
 * directory, only a process started with that XDG_DATA_HOME counts.
 */
export function programRunning(binary: string, dataHome?: string): boolean {
  for (const entry of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0] !== binary) continue;
      if (dataHome === undefined) return true;
      if (readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`XDG_DATA_HOME=${dataHome}`)) return true;
    } catch {
      // the process ended meanwhile
    }
  }
  return false;
}

/** Waits until the program has exited, so the next session does not meet its single-instance lock. */
export async function waitForExit(binary: string, timeoutMs: number): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (programRunning(binary) && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
}

export async function openSession(options: SessionOptions = {}): Promise<DriverSession> {
  const port = await freePort();
  const child = spawn(options.driverCommand ?? "WebKitWebDriver", [`--port=${port}`], {
    env: options.env ?? process.env,
    stdio: ["ignore", "inherit", "inherit"],
  });
  const url = `http://127.0.0.1:${port}`;
  try {
    await waitForDriver(url, child, 15000);
    const capabilities = new Capabilities();
    if (options.binary !== undefined) {
      capabilities.set("webkitgtk:browserOptions", { binary: options.binary, args: options.args ?? [] });
    }
    const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    const session = {
      driver,
      close: async () => {
        try {
          await driver.quit();
        } catch {
          // the program may already have closed its window
        } finally {
          child.kill("SIGTERM");
          if (options.binary !== undefined) await waitForExit(options.binary, 15000);
        }
      },
    };
    if (options.binary !== undefined && options.acceptTerms !== false) {
      try {
        await acceptTermsIfShown(driver);
      } catch (error) {
        await session.close();
        throw error;
      }
    }
    return session;
  } catch (error) {
    child.kill("SIGTERM");
    throw error;
  }
}
