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
  /** The program's process id (with a binary): the driver's child that runs it. */
  pid?: number;
  /** The driver's own process id. */
  driverPid?: number;
  /** Ends the WebDriver session, the driver and the program it started; waits until both have exited. */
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

const PROGRAM_EXIT_MS = 120_000;
// How long a program whose session ended may take to exit by itself before it is ended.
const PROGRAM_GRACE_MS = 30_000;
const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function readProc(pid: number | string, file: string): string | undefined {
  try {
    return readFileSync(`/proc/${pid}/${file}`, "utf8");
  } catch {
    return undefined; // the process ended meanwhile
  }
}

/** Process ids running the given program (its first argument is that path) started with that XDG_DATA_HOME. */
export function programPids(binary: string, dataHome: string): number[] {
  const pids: number[] = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^[0-9]+$/.test(entry) || !alive(Number(entry))) continue;
    if (readProc(entry, "cmdline")?.split("\0")[0] !== binary) continue;
    if (readProc(entry, "environ")?.split("\0").includes(`XDG_DATA_HOME=${dataHome}`)) pids.push(Number(entry));
  }
  return pids;
}

/** True while a process runs the given program on that data directory (XDG_DATA_HOME). */
export function programRunning(binary: string, dataHome: string): boolean {
  return programPids(binary, dataHome).length > 0;
}

/** Waits until no process runs the program on that data directory, so the next start does not meet its single-instance lock. */
export async function waitForExit(binary: string, dataHome: string, timeoutMs = PROGRAM_EXIT_MS): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (programRunning(binary, dataHome)) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${binary} on ${dataHome} to exit`);
    await sleep(100);
  }
}

/** True while the process exists and is not a zombie. */
function alive(pid: number): boolean {
  const stat = readProc(pid, "stat");
  if (stat === undefined) return false;
  return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
}

async function exited(pid: number, timeoutMs: number): Promise<boolean> {
  const deadline = Date.now() + timeoutMs;
  while (alive(pid)) {
    if (Date.now() > deadline) return false;
    await sleep(100);
  }
  return true;
}

function signal(pid: number, name: NodeJS.Signals): void {
  try {
    process.kill(pid, name);
  } catch {
    // already gone
  }
}

/** Ends a process: waits for it to exit by itself, then SIGTERM, then SIGKILL, each after a grace period. */
async function endProcess(pid: number, graceMs: number, what: string): Promise<void> {
  if (await exited(pid, graceMs)) return;
  if (graceMs > 0) console.warn(`${what} (pid ${pid}) did not exit within ${graceMs} ms: ending it`);
  signal(pid, "SIGTERM");
  if (await exited(pid, 15_000)) return;
  signal(pid, "SIGKILL");
  if (!(await exited(pid, 15_000))) throw new Error(`process ${pid} did not end after SIGKILL`);
}

/** The program the driver started: its child running the binary (it appears once the session is open). */
async function findProgram(driverPid: number, binary: string, timeoutMs: number): Promise<number | undefined> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    for (const entry of readdirSync("/proc")) {
      if (!/^[0-9]+$/.test(entry)) continue;
      const stat = readProc(entry, "stat");
      if (stat === undefined) continue;
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === driverPid && readProc(entry, "cmdline")?.split("\0")[0] === binary) return Number(entry);
    }
    if (Date.now() > deadline) return undefined;
    await sleep(100);
  }
}

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  return Promise.race([
    promise,
    new Promise<T>((_, reject) => setTimeout(() => reject(new Error(`no answer in ${ms} ms`)), ms).unref()),
  ]);
}

export async function openSession(options: SessionOptions = {}): Promise<DriverSession> {
  const port = await freePort();
  const child = spawn(options.driverCommand ?? "WebKitWebDriver", [`--port=${port}`], {
    env: options.env ?? process.env,
    stdio: ["ignore", "inherit", "inherit"],
  });
  const url = `http://127.0.0.1:${port}`;
  const driverPid = child.pid;
  let program: number | undefined;
  let closed = false;
  // Ends the driver, then the program it started (which ends by itself once its automation session
  // is gone), each with a grace period before SIGTERM and SIGKILL.
  const end = async () => {
    if (closed) return;
    closed = true;
    if (driverPid !== undefined) await endProcess(driverPid, child.exitCode !== null ? 0 : 10_000, "WebKitWebDriver").catch(() => {});
    const dataHome = (options.env ?? process.env).XDG_DATA_HOME;
    const programs = program !== undefined ? [program] : options.binary !== undefined && dataHome !== undefined ? programPids(options.binary, dataHome) : [];
    for (const pid of programs) await endProcess(pid, PROGRAM_GRACE_MS, options.binary ?? "the program");
  };
  try {
    await waitForDriver(url, child, 60_000);
    const capabilities = new Capabilities();
    if (options.binary !== undefined) {
      capabilities.set("webkitgtk:browserOptions", { binary: options.binary, args: options.args ?? [] });
    }
    const driver = await WebDriver.createSession(new Executor(new HttpClient(url)), capabilities);
    if (options.binary !== undefined && driverPid !== undefined) {
      program = await findProgram(driverPid, options.binary, 10_000);
      const dataHome = (options.env ?? process.env).XDG_DATA_HOME;
      if (program === undefined && dataHome !== undefined) program = programPids(options.binary, dataHome)[0];
      if (program === undefined) throw new Error(`the driver started no ${options.binary}`);
    }
    const session: DriverSession = {
      driver,
      pid: program,
      driverPid,
      close: async () => {
        if (closed) return;
        try {
          // Deleting the session closes the window; a driver that does not answer is ended below.
          await withTimeout(driver.quit(), 60_000);
        } catch {
          // the program may already have closed its window
        }
        child.kill("SIGTERM");
        await end();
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
    await end();
    throw error;
  }
}
