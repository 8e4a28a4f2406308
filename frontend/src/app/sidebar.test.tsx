// @vitest-environment jsdom
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Router } from "wouter";
import { memoryLocation } from "wouter/memory-location";
import { LOCALE_STORAGE_KEY } from "../i18n/locales";
import { TestProviders } from "../testing/test-providers";

const flags = vi.hoisted(() => ({ dot: false, version: "2.4.1" as string | null | undefined }));
vi.mock("./update-dot", () => ({ useUpdateDot: () => flags.dot }));
vi.mock("../api/app-version", () => ({ useAppVersion: () => flags.version }));

const { Sidebar } = await import("./sidebar");

afterEach(cleanup);

function renderAt(path: string) {
  const location = memoryLocation({ path });
  render(
    <TestProviders>
      <Router hook={location.hook}>
        <Sidebar />
      </Router>
    </TestProviders>,
  );
}

describe("sidebar", () => {
  it.each([
    ["/", "Overview"],
    ["/receive", "Receive"],
    ["/updates", "Updates"],
    ["/activity/analytics", null],
    ["/Send/", null],
  ])("at %s marks %s", (path, current) => {
    renderAt(path);
    const links = screen.getAllByRole("link");
    expect(links.map((link) => link.textContent)).toEqual(["Overview", "Send", "Receive", "Activity", "Security", "Settings", "Updates"]);
    expect(links.map((link) => link.getAttribute("href"))).toEqual(["/", "/send", "/receive", "/activity", "/security", "/settings", "/updates"]);
    expect(links.filter((link) => link.getAttribute("aria-current") === "page").map((link) => link.textContent)).toEqual(current === null ? [] : [current]);
  });

  it("shows the update dot only while an update is held, and the host's version in the footer", () => {
    flags.dot = true;
    renderAt("/");
    expect(screen.getByTestId("update-dot")).toBeTruthy();
    expect(screen.getByTestId("sidebar-footer").textContent).toBe("System Core v2.4.1 Encrypted Connection");
    expect(screen.getByRole("img", { name: "Velmorant" })).toBeTruthy();
    cleanup();
    flags.dot = false;
    renderAt("/");
    expect(screen.queryByTestId("update-dot")).toBeNull();
  });

  it.each([
    ["de", "Systemkern v2.4.1 Verschlüsselte Verbindung"],
    ["ar", "نواة النظام v2.4.1 اتصال مشفّر"],
  ])("writes the footer in the active locale %s", async (locale, footer) => {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
    try {
      renderAt("/");
      await waitFor(() => expect(screen.getByTestId("sidebar-footer").textContent).toBe(footer));
    } finally {
      localStorage.clear();
    }
  });

  it.each([
    ["fa", "رمزگذاری\u200cشده", false],
    ["ja", "暗号化", false],
    ["de", "Verschlüsselte", true],
  ])("in %s draws the footer's words in the monospace face only where it has their letters, the version always", async (locale, word, monospace) => {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
    try {
      renderAt("/");
      const footer = screen.getByTestId("sidebar-footer");
      await waitFor(() => expect(footer.textContent).toContain(word));
      expect(footer.classList.contains("font-mono")).toBe(monospace);
      expect(footer.hasAttribute("dir")).toBe(false);
      expect(footer.querySelector("bdi.font-mono")?.textContent).toBe("v2.4.1");
      expect(footer.querySelector("bdi")?.getAttribute("dir")).toBe("ltr");
    } finally {
      localStorage.clear();
    }
  });
});
