// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { act, useEffect } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { STARTUP_INTRO_MS, StartupIntro } from "./startup-intro";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLElement;
let root: Root;
let mounts = 0;

function Application() {
  useEffect(() => {
    mounts += 1;
  }, []);
  return <p id="application">wallet</p>;
}

function setReducedMotion(reduce: boolean) {
  window.matchMedia = vi.fn((query: string) => ({
    matches: reduce && query === "(prefers-reduced-motion: reduce)",
    media: query,
  })) as unknown as typeof window.matchMedia;
}

function renderIntro() {
  act(() => root.render(<StartupIntro><Application /></StartupIntro>));
}

beforeEach(() => {
  vi.useFakeTimers();
  mounts = 0;
  container = document.createElement("div");
  document.body.replaceChildren(container);
  root = createRoot(container);
  window.__VELMORANT_HOST__ = { invoke: vi.fn(async () => null), listen: vi.fn(async () => () => {}) };
  setReducedMotion(false);
});

afterEach(() => {
  act(() => root.unmount());
  delete window.__VELMORANT_HOST__;
  vi.useRealTimers();
});

describe("StartupIntro", () => {
  it("plays over the mounted, inert application and ends after 5900 ms without remounting it", () => {
    renderIntro();
    const overlay = container.querySelector(".qor-intro");
    expect(overlay?.getAttribute("role")).toBe("status");
    expect(overlay?.getAttribute("aria-label")).toBe("Quorvast Systems Ltd. Starting Velmorant.");
    expect(overlay?.textContent).toBe("QUORVASTSYSTEMS LTDVELMORANTAPPLYING SECURITY");
    expect(container.querySelector(".qor-security-ring")?.getAttribute("aria-hidden")).toBe("true");

    const wrapper = container.querySelector(".qor-app-ready");
    expect(wrapper?.hasAttribute("inert")).toBe(true);
    expect(wrapper?.getAttribute("aria-hidden")).toBe("true");
    expect(container.querySelector("#application")).not.toBeNull();
    expect(mounts).toBe(1);

    act(() => vi.advanceTimersByTime(STARTUP_INTRO_MS - 1));
    expect(container.querySelector(".qor-intro")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(container.querySelector(".qor-intro")).toBeNull();
    expect(container.querySelector(".qor-app-ready")?.hasAttribute("inert")).toBe(false);
    expect(container.querySelector(".qor-app-ready")?.hasAttribute("aria-hidden")).toBe(false);
    expect(mounts).toBe(1);
  });

  it("shows the application at once when reduced motion is preferred", () => {
    setReducedMotion(true);
    renderIntro();
    expect(container.querySelector(".qor-intro")).toBeNull();
    expect(container.querySelector(".qor-app-ready")).toBeNull();
    expect(container.querySelector("#application")).not.toBeNull();
  });

  it("shows the application at once outside the desktop window", () => {
    delete window.__VELMORANT_HOST__;
    renderIntro();
    expect(container.querySelector(".qor-intro")).toBeNull();
    expect(container.querySelector("#application")).not.toBeNull();
  });

  it("clears its timer when unmounted first", () => {
    renderIntro();
    expect(vi.getTimerCount()).toBe(1);
    act(() => root.render(<p />));
    expect(vi.getTimerCount()).toBe(0);
  });
});
