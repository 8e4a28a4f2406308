// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createElement, type ReactNode } from "react";
import { BOOT_WATCHDOG_MS, FIRST_SCREEN_FACES, FIRST_SCREEN_FONTS_LIMIT_MS, boot, loadFirstScreenFonts, startBootScript, type BootChunks } from "./boot";
import { BOOT_FAILED_TEXT, BOOT_INITIALIZING_TEXT } from "./boot-screen";
import { waitUntil } from "../testing/wait";

function Tag({ name, children }: { name: string; children?: ReactNode }) {
  return createElement("section", { "data-part": name }, children);
}

function fakeChunks() {
  const render = vi.fn();
  const createRoot = vi.fn(() => ({ render, unmount: vi.fn() }));
  const chunks = {
    createElement,
    createRoot,
    flushSync: (fn: () => void) => fn(),
    App: () => createElement(Tag, { name: "app" }),
    ErrorBoundary: ({ children }: { children?: ReactNode }) => createElement(Tag, { name: "boundary" }, children),
    StartupIntro: ({ children }: { children?: ReactNode }) => createElement(Tag, { name: "intro" }, children),
    setBaseUrl: vi.fn(),
    setAuthTokenGetter: vi.fn(),
    getDesktopSession: vi.fn(async () => ({ accessToken: "token-1" })),
    getGeneratedApiOrigin: vi.fn(() => "https://api.velmorant.test"),
  };
  return { chunks: chunks as unknown as BootChunks & typeof chunks, render, createRoot };
}

function rootText(): string {
  return document.getElementById("root")?.textContent ?? "";
}

beforeEach(() => {
  document.body.innerHTML = '<div id="root"><span>stale</span></div>';
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("boot", () => {
  it("shows the initializing screen first, replacing what the root held", () => {
    void boot({ loadChunks: () => new Promise(() => {}), log: vi.fn() });
    expect(rootText()).toContain("VELMORANT");
    expect(rootText()).toContain(BOOT_INITIALIZING_TEXT);
    expect(rootText()).not.toContain("stale");
    expect(document.querySelector("button")).toBeNull();
  });

  it("configures the service client and renders boundary, intro and application in that order", async () => {
    const { chunks, render, createRoot } = fakeChunks();
    const log = vi.fn();
    await boot({ loadChunks: async () => chunks, log });

    expect(chunks.setBaseUrl).toHaveBeenCalledWith("https://api.velmorant.test");
    expect(chunks.setAuthTokenGetter).toHaveBeenCalledWith(expect.any(Function), { required: true });
    const getter = chunks.setAuthTokenGetter.mock.calls[0]?.[0] as () => Promise<string>;
    await expect(getter()).resolves.toBe("token-1");

    expect(createRoot).toHaveBeenCalledWith(document.getElementById("root"), expect.any(Object));
    const tree = render.mock.calls[0]?.[0];
    expect(tree.type).toBe(chunks.ErrorBoundary);
    expect(tree.props.children.type).toBe(chunks.StartupIntro);
    expect(tree.props.children.props.children.type).toBe(chunks.App);

    const options = (createRoot.mock.calls[0] as unknown[])[1] as { onCaughtError: (e: unknown) => void };
    const error = new Error("screen broke");
    options.onCaughtError(error);
    expect(log).toHaveBeenCalledWith("Velmorant render failure", error);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("shows the failure screen when a chunk fails to load", async () => {
    const log = vi.fn();
    const failure = new Error("Failed to fetch dynamically imported module");
    await boot({ loadChunks: async () => Promise.reject(failure), log });
    expect(log).toHaveBeenCalledWith("Velmorant startup failure", failure);
    expect(rootText()).toContain(BOOT_FAILED_TEXT);
    expect(document.querySelector("button")?.textContent).toBe("Restart Velmorant");
    expect(vi.getTimerCount()).toBe(0);
  });

  it("fails with a missing root element, and the screen then shows nothing", async () => {
    document.body.innerHTML = "";
    const { chunks, createRoot } = fakeChunks();
    const log = vi.fn();
    await boot({ loadChunks: async () => chunks, log });
    expect(createRoot).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith("Velmorant startup failure", new Error("Application root unavailable"));
    expect(document.body.innerHTML).toBe("");
  });

  it("shows the failure screen when the first render call throws", async () => {
    const { chunks, render } = fakeChunks();
    render.mockImplementation(() => {
      throw new Error("render threw");
    });
    const log = vi.fn();
    await boot({ loadChunks: async () => chunks, log });
    expect(log).toHaveBeenCalledWith("Velmorant startup failure", new Error("render threw"));
    expect(rootText()).toContain(BOOT_FAILED_TEXT);
  });

  it("gives up after 20 s and never renders a late load", async () => {
    const { chunks, createRoot } = fakeChunks();
    let finishLoading!: (value: BootChunks) => void;
    const loading = new Promise<BootChunks>((resolve) => (finishLoading = resolve));
    const done = boot({ loadChunks: () => loading, log: vi.fn() });

    vi.advanceTimersByTime(BOOT_WATCHDOG_MS - 1);
    expect(rootText()).toContain(BOOT_INITIALIZING_TEXT);
    vi.advanceTimersByTime(1);
    expect(rootText()).toContain(BOOT_FAILED_TEXT);

    vi.advanceTimersByTime(5000);
    finishLoading(chunks);
    await done;
    expect(createRoot).not.toHaveBeenCalled();
    expect(chunks.setBaseUrl).not.toHaveBeenCalled();
    expect(rootText()).toContain(BOOT_FAILED_TEXT);
  });

  it("restarts by reloading the page", async () => {
    const reload = vi.fn();
    await boot({ loadChunks: async () => Promise.reject(new Error("x")), log: vi.fn(), reload });
    document.querySelector("button")?.click();
    expect(reload).toHaveBeenCalledTimes(1);
  });
});

describe("boot script start", () => {
  it("clears page zoom and asks for the stored scale inside the desktop shell before loading", async () => {
    const invoke = vi.fn(async () => null);
    Object.assign(window, { __VELMORANT_DESKTOP__: true, __VELMORANT_HOST__: { invoke, listen: vi.fn() } });
    localStorage.setItem("velmorant.interface-scale.v1", "110");
    document.documentElement.style.setProperty("zoom", "1.5");
    document.documentElement.style.setProperty("--qor-interface-zoom", "1.5");

    const run = vi.fn(() => new Promise<void>(() => {}));
    void startBootScript(run);
    expect(run).toHaveBeenCalledTimes(1);
    expect(document.documentElement.style.getPropertyValue("zoom")).toBe("");
    expect(document.documentElement.style.getPropertyValue("--qor-interface-zoom")).toBe("");
    await waitUntil(() => expect(invoke).toHaveBeenCalledWith("set_interface_scale", { percent: 110 }));

    delete (window as { __VELMORANT_DESKTOP__?: unknown }).__VELMORANT_DESKTOP__;
    delete (window as { __VELMORANT_HOST__?: unknown }).__VELMORANT_HOST__;
    localStorage.clear();
  });

  it("reads and invokes nothing outside the desktop shell", async () => {
    const invoke = vi.fn(async () => null);
    Object.assign(window, { __VELMORANT_HOST__: { invoke, listen: vi.fn() } });
    const getItem = vi.spyOn(Storage.prototype, "getItem");
    void startBootScript(() => new Promise<void>(() => {}));
    await Promise.resolve();
    await Promise.resolve();
    expect(getItem).not.toHaveBeenCalled();
    expect(invoke).not.toHaveBeenCalled();
    delete (window as { __VELMORANT_HOST__?: unknown }).__VELMORANT_HOST__;
  });

  it("a language whose texts fail to load later stops the page with the failure screen", async () => {
    const { chunks, createRoot } = fakeChunks();
    let handler: ((locale: string, error: unknown) => void) | null = null;
    const withHandler = { ...chunks, setLocaleFailureHandler: (next: typeof handler) => (handler = next) };
    const log = vi.fn();
    await boot({ loadChunks: async () => withHandler, log });
    expect(rootText()).not.toContain(BOOT_FAILED_TEXT);
    handler!("ko", new Error("chunk unavailable"));
    expect(rootText()).toContain(BOOT_FAILED_TEXT);
    expect(createRoot.mock.results[0]!.value.unmount).toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith("Velmorant could not load the texts of ko", expect.any(Error));
  });
});

describe("the first screen's fonts before the first render", () => {
  afterEach(() => {
    delete (document as { fonts?: unknown }).fonts;
    document.head.innerHTML = "";
  });

  it("loads the faces once the style sheet declaring them is in, and a face that fails does not stop the start", async () => {
    const load = vi.fn(async (face: string) => {
      if (face.startsWith("600")) throw new Error("face unavailable");
      return [];
    });
    Object.defineProperty(document, "fonts", { value: { load }, configurable: true });
    const sheet = document.createElement("link");
    sheet.rel = "stylesheet";
    document.head.append(sheet);

    let settled = false;
    const loading = loadFirstScreenFonts(document).then(() => (settled = true));
    await Promise.resolve();
    await Promise.resolve();
    expect(load).not.toHaveBeenCalled();
    sheet.dispatchEvent(new Event("load"));
    await loading;
    expect(settled).toBe(true);
    expect(load.mock.calls.map(([face]) => face)).toEqual([...FIRST_SCREEN_FACES]);
  });

  it("a style sheet that never loads holds the first render no longer than the limit", async () => {
    vi.useFakeTimers();
    try {
      const load = vi.fn(async () => []);
      Object.defineProperty(document, "fonts", { value: { load }, configurable: true });
      const sheet = document.createElement("link");
      sheet.rel = "stylesheet";
      document.head.append(sheet);
      let settled = false;
      void loadFirstScreenFonts(document).then(() => (settled = true));
      await vi.advanceTimersByTimeAsync(FIRST_SCREEN_FONTS_LIMIT_MS - 1);
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(settled).toBe(true);
      expect(load).not.toHaveBeenCalled();
    } finally {
      vi.useRealTimers();
    }
  });

  it("a style sheet that fails to load does not hold the start either", async () => {
    const load = vi.fn(async () => []);
    Object.defineProperty(document, "fonts", { value: { load }, configurable: true });
    const sheet = document.createElement("link");
    sheet.rel = "stylesheet";
    document.head.append(sheet);
    const loading = loadFirstScreenFonts(document);
    sheet.dispatchEvent(new Event("error"));
    await expect(loading).resolves.toBeUndefined();
    expect(load).toHaveBeenCalledTimes(FIRST_SCREEN_FACES.length);
  });
});
