// End-to-end smoke test: WebKitWebDriver starts the real program in automation mode (a test
// build), the page boots on the app origin with the host object, a command answers, and a
// screenshot of the window is saved.
//   VELMORANT_BINARY      the program (built with VELMORANT_TEST_AUTOMATION=ON)
//   VELMORANT_SCREENSHOT  where to write the PNG
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { Builder } from "selenium-webdriver";

const binary = process.env.VELMORANT_BINARY;
const screenshot = process.env.VELMORANT_SCREENSHOT;
assert.ok(binary, "VELMORANT_BINARY is not set");

/** Waits until no process runs the program on this data directory; returns those still running. */
async function programGone(dataHome, timeoutMs) {
  const running = () =>
    readdirSync("/proc")
      .filter((entry) => /^[0-9]+$/.test(entry))
      .filter((entry) => {
        try {
          if (readFileSync(`/proc/${entry}/cmdline`, "utf8").split("\0")[0] !== binary) return false;
          if (/\) Z /.test(readFileSync(`/proc/${entry}/stat`, "utf8"))) return false;
          return readFileSync(`/proc/${entry}/environ`, "utf8").split("\0").includes(`XDG_DATA_HOME=${dataHome}`);
        } catch {
          return false;
        }
      })
      .map(Number);
  const deadline = Date.now() + timeoutMs;
  while (running().length > 0 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 100));
  return running();
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    const ok = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => { socket.end(); resolve(true); });
      socket.once("error", () => resolve(false));
    });
    if (ok) return;
    if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not listen on ${port}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// A throw-away home, so the program's data directory and instance lock are the test's own.
const home = mkdtempSync(join(tmpdir(), "velmorant-webdriver-"));
const runtime = join(home, "run");
mkdirSync(runtime, { mode: 0o700 });
const env = { ...process.env, HOME: home, XDG_DATA_HOME: join(home, "data"), XDG_RUNTIME_DIR: runtime };

const port = await freePort();
const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "inherit", "inherit"] });
let driver;
let failed = 0;
const results = [];

async function check(name, body) {
  try {
    await body();
    results.push(`ok - ${name}`);
  } catch (error) {
    failed += 1;
    results.push(`not ok - ${name}: ${error && error.message ? error.message : error}`);
  }
}

try {
  await waitForPort(port, 10000);
  driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: "velmorant",
      "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    })
    .build();

  await check("the page is served from the app origin", async () => {
    await driver.wait(async () => (await driver.executeScript("return document.readyState")) === "complete", 20000);
    const url = await driver.getCurrentUrl();
    assert.match(url, /^velmorant:\/\/app\//);
  });

  await check("the host object and the desktop flag are present", async () => {
    const seen = await driver.executeScript(
      "return [window.__VELMORANT_DESKTOP__ === true, typeof (window.__VELMORANT_HOST__ || {}).invoke]");
    assert.deepEqual(seen, [true, "function"]);
  });

  await check("a command answers through the host", async () => {
    const version = await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1];" +
      "window.__VELMORANT_HOST__.invoke('plugin:app|version').then(done, (e) => done('rejected: ' + e));");
    assert.equal(version, "1.0.73");
  });

  await check("an unknown command is refused with its name", async () => {
    const text = await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1];" +
      "window.__VELMORANT_HOST__.invoke('no_such_command', {}).then(() => done('resolved'), (e) => done(e));");
    assert.equal(text, "Command no_such_command not found");
  });

  await check("the window is titled and can be photographed", async () => {
    assert.equal(await driver.getTitle(), "Velmorant Wallet");
    await new Promise((r) => setTimeout(r, 1000));
    const png = await driver.takeScreenshot();
    if (screenshot) {
      mkdirSync(dirname(screenshot), { recursive: true });
      writeFileSync(screenshot, Buffer.from(png, "base64"));
      results.push(`# screenshot: ${screenshot}`);
    }
    assert.ok(png.length > 1000);
  });
} catch (error) {
  failed += 1;
  results.push(`not ok - session: ${error && error.stack ? error.stack : error}`);
} finally {
  if (driver) await driver.quit().catch(() => {});
  driverProcess.kill();
  // The program ends with its automation session; one still running after the hang limit fails
  // the run (and is ended), so no window outlives the test.
  const left = await programGone(env.XDG_DATA_HOME, 120_000);
  if (left.length > 0) {
    failed += 1;
    results.push(`not ok - the program (pid ${left.join(", ")}) still ran 120 s after its session ended`);
    for (const pid of left) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // gone meanwhile
      }
    }
  }
  rmSync(home, { recursive: true, force: true });
}

for (const line of results) console.log(line);
const passed = results.filter((l) => l.startsWith("ok")).length;
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
