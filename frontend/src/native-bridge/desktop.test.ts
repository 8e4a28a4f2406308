import { afterEach, describe, expect, it, vi } from "vitest";
import { isDesktopShell, isNativeDesktop } from "./desktop";
import { installFakeDesktop } from "../testing/fake-desktop";

afterEach(() => vi.unstubAllGlobals());

describe("isNativeDesktop", () => {
  it.each([
    ["velmorant://app/index.html", true, true],
    ["velmorant://app/settings", true, true],
    ["http://velmorant.localhost/index.html", true, true],
    ["https://velmorant.localhost/", true, true],
    ["http://localhost:5173/", true, false],
    ["https://wallet.example.com/", true, false],
    ["https://velmorant.localhost.example.com/", true, false],
    ["file:///index.html", true, false],
    ["velmorant://app/index.html", false, false],
  ])("%s with host object %s -> %s", (href, host, expected) => {
    installFakeDesktop({ href, host, flag: true });
    expect(isNativeDesktop()).toBe(expected);
  });

  it("needs an invoke function on the host object", () => {
    const fake = installFakeDesktop();
    fake.window.__VELMORANT_HOST__ = { invoke: "not a function" };
    expect(isNativeDesktop()).toBe(false);
    fake.window.__VELMORANT_HOST__ = null;
    expect(isNativeDesktop()).toBe(false);
  });

  it("is false without a window", () => {
    vi.stubGlobal("window", undefined);
    expect(isNativeDesktop()).toBe(false);
    expect(isDesktopShell()).toBe(false);
  });
});

describe("isDesktopShell", () => {
  it.each([
    [true, true],
    [1, true],
    [undefined, false],
    [false, false],
    [0, false],
  ])("flag %s -> %s", (flag, expected) => {
    installFakeDesktop({ flag, href: "https://wallet.example.com/" });
    expect(isDesktopShell()).toBe(expected);
  });
});
