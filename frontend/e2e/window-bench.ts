// Figures of the real window against the stand-in service, with the wallet's history seeded at
// 0, 12,000 and 50,000 events, printed side by side, then what the window costs at rest (the web
// process's and the display's CPU over 10 s with a wallet open, beside the lock screen). Printing
// only: nothing here fails on a number. Run by bench/window.sh (which provides the display, the
// keyring and the stand-in):
//   VELMORANT_DESKTOP_BINARY=... VELMORANT_STANDIN_URL=... npx vite-node e2e/window-bench.ts
// Every time is taken inside the page (performance.now() from the click to the moment the DOM
// shows the result), so the driver's own round trips are not in the figures.
// VELMORANT_BENCH_IDLE_ONLY=1 takes the figures at rest alone; VELMORANT_BENCH_TYPING_ONLY=1 the
// keystroke figures alone (at 50,000 events).

import { readFileSync, readdirSync } from "node:fs";
import { availableParallelism } from "node:os";
import { Origin } from "selenium-webdriver";
import { openSession } from "./driver";
import { pageModules } from "./in-page";
import { PLAIN_INPUT_ID, armKeystrokeProbe, clearField, pointerAway, readKeystrokes } from "./pages/keystroke-probe";
import { focusWindow, keyNames, programWindow, xdotool } from "./pages/native-input";
import { goTo } from "./pages/ui";
import { pageReady, waitUntil } from "./pages/window";
import { freshDataDir } from "./pages/window-session";
import { STANDIN_URL, control } from "./standin";

const binary = process.env.VELMORANT_DESKTOP_BINARY;
if (binary === undefined || binary === "") throw new Error("set VELMORANT_DESKTOP_BINARY to the desktop program (a test build)");
const RUNS = Math.max(1, Number(process.env.VELMORANT_BENCH_RUNS ?? "3"));
const SIZES = [0, 12_000, 50_000] as const;
const PASSWORD = "Bench-Horse-Battery-7";
const SEARCH = "bulk-1";
const ROUTES_PRELOADED_MARK = "velmorant:routes-preloaded";
const SCRIPT_TIMEOUT_MS = 180_000;

type Outcome = { ms: number; t0: number } | { error: string };

// Clicks the link to `href` and times, inside the page, until `ready` (a function body) holds.
const visitScript = (ready: string) => `
const [href, limit] = arguments;
const done = arguments[arguments.length - 1];
const ready = () => { ${ready} };
const link = document.querySelector('a[href="' + href + '"]');
if (link === null) return done({ error: "no link to " + href });
let finished = false;
const finish = (outcome) => { if (finished) return; finished = true; observer.disconnect(); done(outcome); };
const check = () => { try { if (ready()) finish({ ms: performance.now() - t0, t0 }); } catch (e) {} };
const observer = new MutationObserver(check);
observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
setTimeout(() => finish({ error: "timed out at " + location.pathname }), limit);
const t0 = performance.now();
link.click();
check();
`;

// Types a search and times until the log has asked for and shown its result; the 300 ms pause is
// taken off.
const SEARCH_SCRIPT = `
const [term, limit] = arguments;
const done = arguments[arguments.length - 1];
const input = document.querySelector('[data-activity-log] input[type="search"], [data-activity-log] input');
if (input === null) return done({ error: "no search field" });
const counter = () => document.querySelector("[data-activity-counter]")?.textContent ?? "";
let loading = false;
let finished = false;
const finish = (outcome) => { if (finished) return; finished = true; observer.disconnect(); done(outcome); };
const check = () => {
  if (counter() === "Loading…") loading = true;
  else if (loading) finish({ ms: performance.now() - t0 - 300, t0 });
};
const observer = new MutationObserver(check);
observer.observe(document.body, { subtree: true, childList: true, characterData: true });
setTimeout(() => finish({ error: "search timed out" }), limit);
const t0 = performance.now();
Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, term);
input.dispatchEvent(new Event("input", { bubbles: true }));
`;

// The requests of the analytics walk that started after t0: their number and summed durations.
const WALK_REQUESTS = `
const t0 = arguments[0];
const walk = performance.getEntriesByType("resource").filter((e) => e.startTime >= t0 && e.name.includes("/api/activity?") && e.name.includes("pageSize=100"));
return { count: walk.length, ms: walk.reduce((sum, e) => sum + e.duration, 0) };
`;

// The floor of the walk: the same pages fetched and parsed one after another, nothing else.
const BARE_WALK = `
const [origin, token] = arguments;
const done = arguments[arguments.length - 1];
(async () => {
  const t0 = performance.now();
  let collected = 0, total = Infinity, pages = 0;
  for (let page = 1; collected < total; page += 1) {
    const reply = await fetch(origin + "/api/activity?page=" + page + "&pageSize=100&sort=newest", { headers: { authorization: "Bearer " + token } });
    const parsed = JSON.parse(await reply.text());
    total = parsed.total;
    collected += parsed.items.length;
    pages += 1;
    if (parsed.items.length === 0) break;
  }
  done({ ms: performance.now() - t0, pages });
})().catch((error) => done({ error: String(error) }));
`;

const counterShows = "return /^(Showing |0 results)/.test(document.querySelector('[data-activity-counter]')?.textContent ?? '');";
const analyticsShows = "return document.querySelector('[data-summary], [data-analytics-empty], [data-analytics] [role=alert]') !== null;";
const sendShows = "return document.querySelector('section[data-screen=send]') !== null;";
const dashboardShows = "return document.querySelector('section[data-screen=dashboard]:not([aria-busy=true])') !== null;";

const IDLE_ONLY = process.env.VELMORANT_BENCH_IDLE_ONLY === "1";
const TYPING_ONLY = process.env.VELMORANT_BENCH_TYPING_ONLY === "1";
/** What the keystroke figures type: a regtest address (checked as it is typed) and an amount. */
const TYPED_ADDRESS = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const TYPED_AMOUNT = "7800.00123456";
/** The time between keys: one long-lived sender types at this steady pace (about 7 keys a second). */
const KEY_PACE_MS = 150;
/** After the last key: past the Send fields' settle (250 ms after the last key) and its work. */
const AFTER_LAST_KEY_MS = 1_000;
/** How long a figure at rest is taken over, and how long the pointer rests first. */
const IDLE_WINDOW_MS = 10_000;
/** Clock ticks a second of /proc/<pid>/stat's times (USER_HZ, 100 on Linux). */
const CLOCK_TICKS = 100;

function readText(file: string): string | undefined {
  try {
    return readFileSync(file, "utf8");
  } catch {
    return undefined;
  }
}

/** The processes whose command name starts with `name` and whose environment has `variable`. */
function processesNamed(name: string, variable: string): number[] {
  return readdirSync("/proc")
    .filter((entry) => /^[0-9]+$/.test(entry))
    .filter((entry) => (readText(`/proc/${entry}/comm`) ?? "").startsWith(name))
    .filter((entry) => (readText(`/proc/${entry}/environ`) ?? "").split("\0").includes(variable) || (readText(`/proc/${entry}/cmdline`) ?? "").split("\0").includes(variable))
    .map(Number);
}

/** User and system CPU ticks a process has used so far. */
function cpuTicks(pid: number): number {
  const stat = readText(`/proc/${pid}/stat`) ?? "";
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);
}

/**
 * The CPU ticks these processes have used since `before` (their counts then, in order): whole
 * processes, so threads that ended meanwhile still count; a process that ended meanwhile counts
 * nothing (its count is gone with it, and going backwards would be no figure).
 */
function ticksSince(pids: readonly number[], before: readonly number[]): number {
  return pids.reduce((sum, pid, i) => {
    if (readText(`/proc/${pid}/stat`) === undefined) return sum;
    return sum + Math.max(0, cpuTicks(pid) - before[i]!);
  }, 0);
}

/** Waits (at most 30 s) until these processes use under 5 % of a core over a second. */
async function settle(pids: readonly number[]): Promise<void> {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline && (await cpuOver(pids, 1_000)) >= 5);
}

/** Percent of one core each process used over the next `ms`. */
async function cpuOver(pids: readonly number[], ms: number): Promise<number> {
  const before = pids.map(cpuTicks);
  const t0 = performance.now();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const seconds = (performance.now() - t0) / 1000;
  const used = pids.map(cpuTicks).reduce((sum, ticks, i) => sum + ticks - before[i]!, 0);
  return (100 * used) / CLOCK_TICKS / seconds;
}

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
};

async function main() {
  const data = freshDataDir("window-bench-");
  const session = await openSession({ binary: binary!, args: ["--automation"], env: { ...process.env, XDG_DATA_HOME: data } });
  const { driver } = session;
  try {
    await driver.manage().setTimeouts({ script: SCRIPT_TIMEOUT_MS });
    const page = pageModules(driver);
    await pageReady(driver);
    await waitUntil(async () => {
      await page.call("bridge", "status");
      return true;
    }, "the page's bridge", 60_000);
    const staged = await page.call<{ wallet: { wallet_id: string }; recovery_words: string[]; verification_indices: number[] }>(
      "bridge", "create", PASSWORD, "Bench Wallet", PASSWORD,
    );
    await page.call("bridge", "verifyRecoveryWords", staged.wallet.wallet_id, staged.verification_indices,
      staged.verification_indices.map((i) => staged.recovery_words[i - 1]));
    const walletId = (await page.call<{ walletId: string }>("session", "getDesktopSession")).walletId;

    const visit = async (href: string, ready: string, what: string): Promise<number> => {
      const outcome = await driver.executeAsyncScript<Outcome>(visitScript(ready), href, SCRIPT_TIMEOUT_MS - 5_000);
      if ("error" in outcome) throw new Error(`${what}: ${outcome.error}`);
      return outcome.ms;
    };

    /** A fresh page on the overview, its background loading done (what a user meets after a start). */
    const freshStart = async () => {
      await goTo(driver, "/");
      await driver.executeScript("window.__velmorantBenchReload = true; location.reload();");
      await waitUntil(async () => (await driver.executeScript<boolean>("return window.__velmorantBenchReload !== true;")) || undefined, "the new page", 60_000);
      await pageReady(driver);
      await waitUntil(() => driver.executeScript<boolean>(dashboardShows), "the overview", 60_000);
      // Builds without background loading never set the mark: a few idle seconds stand in for it.
      const deadline = Date.now() + 5_000;
      await waitUntil(async () => Date.now() > deadline || (await driver.executeScript<boolean>(
        `return performance.getEntriesByName("${ROUTES_PRELOADED_MARK}").length > 0;`,
      )), "the background loading", 60_000);
      await driver.executeScript("performance.setResourceTimingBufferSize(5000); performance.clearResourceTimings();");
    };

    /**
     * The window at rest on the overview (the pointer on the active sidebar item, then away from
     * it) and on the lock screen: CPU of the web process and of the display over 10 s, animations
     * on. With the pointer on the item the first 10 s are the ring's few turns; the next 10 s the
     * rest after them.
     */
    const idleFigures = async () => {
      const webProcesses = processesNamed("WebKitWebProces", `XDG_DATA_HOME=${data}`);
      const display = process.env.DISPLAY ?? "";
      const servers = processesNamed("Xvfb", display);
      if (webProcesses.length === 0) throw new Error("no web process of the window was found");
      const reducedMotion = await driver.executeScript<boolean>("return matchMedia('(prefers-reduced-motion: reduce)').matches;");
      const rows: [string, number, number][] = [];
      const take = async (label: string) => {
        const [web, server] = await Promise.all([cpuOver(webProcesses, IDLE_WINDOW_MS), cpuOver(servers, IDLE_WINDOW_MS)]);
        rows.push([label, web, server]);
      };
      const rest = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
      await freshStart();
      await driver.actions().move({ origin: Origin.VIEWPORT, x: 1, y: 1 }).perform();
      // the overview's own work after a start (its first paints, its reads) ends before the hover
      await settle(webProcesses);
      const active = await driver.findElement({ css: "aside nav a[aria-current=page], aside nav a.bg-primary" });
      await driver.actions().move({ origin: active }).perform();
      await take("overview, pointer on the active item (first 10 s)");
      await take("overview, pointer on the active item (next 10 s)");
      const heading = await driver.findElement({ css: "section[data-screen=dashboard] h1" });
      await driver.actions().move({ origin: heading }).perform();
      await rest(1_000);
      await take("overview, pointer away from the sidebar");
      await page.call("bridge", "lock");
      await waitUntil(async () => (await driver.executeScript<string>("return location.pathname;")) === "/wallet-setup", "the lock screen", 60_000);
      await rest(2_000);
      await take("lock screen");
      await page.call("bridge", "unlock", staged.wallet.wallet_id, PASSWORD);
      await page.call("session", "getDesktopSession");
      const lock = rows[rows.length - 1]![1];
      console.log(`the window at rest, CPU % of one core over ${IDLE_WINDOW_MS / 1000} s (animations ${reducedMotion ? "OFF: the page prefers reduced motion" : "on"}):`);
      console.log(`${"state".padEnd(52)}${"web process".padStart(14)}${"display".padStart(10)}${"vs lock".padStart(10)}   target`);
      for (const [label, web, server] of rows) {
        const beside = label === "lock screen" ? "" : `${web - lock >= 0 ? "+" : ""}${(web - lock).toFixed(1)}`;
        const target = label === "lock screen" ? "" : label.includes("first") ? "the ring's turns: < 10 % of a core" : "within 2 points of the lock screen";
        console.log(`${label.padEnd(52)}${web.toFixed(1).padStart(14)}${(servers.length === 0 ? "-" : server.toFixed(1)).padStart(10)}${beside.padStart(10)}   ${target}`);
      }
    };

    /**
     * What one keystroke costs on Send (bitcoin chosen, so the address is checked as it is typed)
     * in the recipient and the amount fields, beside a plain input on the same page, with the
     * history as it stands: a keyboard's own key events (XTest, through xdotool), sent by one
     * long-lived xdotool at a steady typing pace (a sender per key would take longer to start
     * than the pace under load, and each key would then pay the fields' settle). Two figures per
     * key: the CPU time the web process spent (the whole process, over the whole text until the
     * field has settled, shared out over its keys: the load of the machine does not inflate it)
     * and, inside the page, the time from the key until the page's main thread was free again
     * (which a loaded machine stretches). Each Send field's CPU per key is also given as a
     * multiple of the plain input's.
     */
    const typingFigures = async () => {
      await freshStart();
      await visit("/send", sendShows, "the send page");
      await waitUntil(async () => {
        const type = await driver.findElements({ css: '[data-testid="type-bitcoin"]' });
        if (type.length === 0 || !(await type[0]!.isEnabled())) return undefined;
        await type[0]!.click();
        return (await type[0]!.getAttribute("aria-checked")) === "true" || undefined;
      }, "the bitcoin transfer type", 60_000);
      await armKeystrokeProbe(driver);
      // the keys go to the window that has the keyboard: there is no window manager to give it
      const programWin = await programWindow(session.pid!);
      const webProcesses = processesNamed("WebKitWebProces", `XDG_DATA_HOME=${data}`);
      if (webProcesses.length === 0) throw new Error("no web process of the window was found");
      const fields: [string, string, string][] = [
        ["recipient", "recipient", TYPED_ADDRESS],
        ["amount", "amount", TYPED_AMOUNT],
        ["plain input on the same page", PLAIN_INPUT_ID, TYPED_ADDRESS],
      ];
      const cpu = new Map<string, number[]>(fields.map(([label]) => [label, []]));
      const wall = new Map<string, number[]>(fields.map(([label]) => [label, []]));
      const dispatch = new Map<string, number[]>(fields.map(([label]) => [label, []]));
      const rest = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));
      for (let run = 0; run < RUNS; run += 1) {
        for (const [label, id, text] of fields) {
          const field = await driver.findElement({ css: `[data-testid="${id}"], #${id}` });
          await clearField(driver, field);
          await focusWindow(programWin);
          await settle(webProcesses);
          await readKeystrokes(driver);
          // one sender for the whole text, at a steady typing pace; the CPU is taken until the
          // field has settled after the last key, and shared out over the keys
          const before = webProcesses.map(cpuTicks);
          await xdotool(["key", "--delay", KEY_PACE_MS, ...keyNames(text)]);
          await rest(AFTER_LAST_KEY_MS);
          cpu.get(label)!.push(ticksSince(webProcesses, before) * (1000 / CLOCK_TICKS) / text.length);
          const taken = await readKeystrokes(driver);
          wall.get(label)!.push(...taken.filter((key) => key.field === id).map((key) => key.ms));
          dispatch.get(label)!.push(...taken.filter((key) => key.field === id).map((key) => key.dispatchMs));
          const shown = await driver.executeScript<string>("return arguments[0].value;", field);
          if (shown !== text) throw new Error(`${label} shows "${shown}" after typing "${text}"`);
        }
      }
      await pointerAway(driver);
      const load = (readText("/proc/loadavg") ?? "").split(" ")[0];
      const stats = (values: number[]) => {
        const sorted = [...values].sort((a, b) => a - b);
        return { median: median(values), worst: sorted[sorted.length - 1]! };
      };
      console.log(`one keystroke on Send, a keyboard's own key events (XTest) at a steady ${KEY_PACE_MS} ms a key from one sender, ${RUNS} runs, load ${load} on ${availableParallelism()} cores:`);
      console.log("  keys: the keys measured over all runs (CPU: one figure a run, the text's CPU over its keys);");
      console.log("  key: from the key until its input event was handled (what holds the window's next key back);");
      console.log("  page: until the page's main thread was free again; CPU: the web process's CPU time per key (ms);");
      console.log("  vs plain: the field's CPU median per key over the plain input's");
      console.log(`${"field".padEnd(32)}${"keys".padStart(6)}${"key median".padStart(12)}${"worst".padStart(8)}${"page median".padStart(13)}${"worst".padStart(8)}${"CPU median".padStart(12)}${"worst".padStart(8)}${"vs plain".padStart(10)}   target`);
      const plainCpu = median(cpu.get(fields[fields.length - 1]![0])!);
      for (const [label] of fields) {
        const spent = cpu.get(label)!;
        const felt = wall.get(label)!;
        if (spent.length === 0 || felt.length === 0) throw new Error(`no keystroke in ${label} was measured`);
        const c = stats(spent);
        const w = stats(felt);
        const d = stats(dispatch.get(label)!);
        const plain = label.startsWith("plain");
        const ratio = plain ? "1.00x" : plainCpu > 0 ? `${(c.median / plainCpu).toFixed(2)}x` : "-";
        const target = plain ? "floor" : "CPU at most 1.5x the plain input's; page median < 8 ms, worst < 16 ms (quiet machine)";
        console.log(
          `${label.padEnd(32)}${String(felt.length).padStart(6)}${d.median.toFixed(1).padStart(12)}${d.worst.toFixed(1).padStart(8)}${w.median.toFixed(1).padStart(13)}${w.worst.toFixed(1).padStart(8)}${c.median.toFixed(1).padStart(12)}${c.worst.toFixed(1).padStart(8)}${ratio.padStart(10)}   ${target}`,
        );
      }
    };

    if (IDLE_ONLY) {
      await idleFigures();
      return;
    }
    if (TYPING_ONLY) {
      await control("activity/bulk", { walletId, count: 50_000, years: 3, prefix: "bench-typing" });
      console.log("the history: 50,000 events");
      await typingFigures();
      return;
    }

    type Row = Record<string, number[]>;
    const results = new Map<number, Row>();
    let seeded = 0;
    for (const size of SIZES) {
      if (size > seeded) {
        await control("activity/bulk", { walletId, count: size - seeded, years: 3, prefix: `bench${size}` });
        seeded = size;
      }
      const row: Row = {};
      const add = (name: string, ms: number) => (row[name] ??= []).push(ms);
      for (let run = 0; run < RUNS; run += 1) {
        await freshStart();
        add("send first", await visit("/send", sendShows, "the send page"));
        add("activity first", await visit("/activity", counterShows, "the activity log"));
        const search = await driver.executeAsyncScript<Outcome>(SEARCH_SCRIPT, SEARCH, 60_000);
        if ("error" in search) throw new Error(search.error);
        add("search", search.ms);
        const analyticsOutcome = await driver.executeAsyncScript<Outcome>(visitScript(analyticsShows), "/activity/analytics", SCRIPT_TIMEOUT_MS - 5_000);
        if ("error" in analyticsOutcome) throw new Error(`analytics: ${analyticsOutcome.error}`);
        const walk = await driver.executeScript<{ count: number; ms: number }>(WALK_REQUESTS, analyticsOutcome.t0);
        add("analytics", analyticsOutcome.ms);
        add("analytics requests", walk.ms);
        add("analytics pages", walk.count);
        const token = (await page.call<{ accessToken: string }>("session", "getDesktopSession")).accessToken;
        const bare = await driver.executeAsyncScript<{ ms: number; pages: number } | { error: string }>(BARE_WALK, STANDIN_URL, token);
        if ("error" in bare) throw new Error(`bare walk: ${bare.error}`);
        add("bare walk", bare.ms);
        await visit("/", dashboardShows, "the overview");
        add("send again", await visit("/send", sendShows, "the send page again"));
      }
      results.set(size, row);
    }

    const cell = (size: number, name: string) => median(results.get(size)![name]!);
    const ms = (value: number) => (value >= 1000 ? `${(value / 1000).toFixed(2)} s` : `${Math.round(value)} ms`);
    const line = (label: string, text: (size: number) => string, target: string) =>
      console.log(`${label.padEnd(44)}${SIZES.map((size) => text(size).padStart(24)).join("")}   ${target}`);
    console.log(`window against the stand-in, median of ${RUNS} (times inside the page):`);
    line("interaction", (size) => (size === 0 ? "empty" : `${size.toLocaleString("en-US")} events`), "target");
    line("analytics, first view", (size) => ms(cell(size, "analytics")), "< 1 s at 12,000, < 3 s at 50,000");
    line("  its requests (summed) / pages", (size) => `${ms(cell(size, "analytics requests"))} / ${cell(size, "analytics pages")}`, "");
    line("  the rest: the page's own work", (size) => ms(Math.max(0, cell(size, "analytics") - cell(size, "analytics requests"))), "");
    line("  bare fetch + JSON.parse of the pages", (size) => ms(cell(size, "bare walk")), "floor");
    line("  first view / bare walk", (size) => `${(cell(size, "analytics") / cell(size, "bare walk")).toFixed(2)}x`, "at most 2x");
    line("activity, first view after start", (size) => ms(cell(size, "activity first")), "< 200 ms");
    line("search beyond its 300 ms pause", (size) => ms(cell(size, "search")), "");
    line("/send first visit / again", (size) => `${ms(cell(size, "send first"))} / ${ms(cell(size, "send again"))}`, "< 200 ms");
    console.log();
    console.log(`the history: ${seeded.toLocaleString("en-US")} events`);
    await typingFigures();
    console.log();
    await idleFigures();
  } finally {
    await session.close();
  }
}

await main();
