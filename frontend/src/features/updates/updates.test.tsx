// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { act, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Router } from "wouter";
import { memoryLocation } from "wouter/memory-location";
import { TestProviders } from "../../testing/test-providers";
import { UpdateNotice } from "./update-notice";
import { PROVIDER_UNAVAILABLE, UPDATE_CHECK_INTERVAL_MS, UpdateProvider, useUpdateOffered, useUpdates } from "./update-provider";
import { updateStatusTextsFor } from "./update-texts";
import { UpdatesPage } from "./updates-page";

type Answer = unknown | Error;
let answers: Answer[];
let invoke: ReturnType<typeof vi.fn>;

function installHost(version: string | Error = "1.0.73") {
  invoke = vi.fn(async (command: string) => {
    if (command === "plugin:app|version") {
      if (version instanceof Error) throw version;
      return version;
    }
    if (command === "check_trusted_update") {
      const answer = answers.length > 1 ? answers.shift() : answers[0];
      if (answer instanceof Error) throw answer.message;
      return answer;
    }
    throw new Error(`unexpected ${command}`);
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() as never };
}

function Dot() {
  return <p data-testid="dot">{String(useUpdateOffered())}</p>;
}

function renderAt(path: string) {
  const location = memoryLocation({ path, record: true });
  render(
    <TestProviders>
      <Router hook={location.hook}>
        <UpdateProvider>
          <UpdatesPage />
          <UpdateNotice />
          <Dot />
        </UpdateProvider>
      </Router>
    </TestProviders>,
  );
  return location;
}

const checks = () => invoke.mock.calls.filter(([command]) => command === "check_trusted_update").length;
const installButton = () => screen.getByRole("button", { name: "Update Now" });

beforeEach(() => {
  answers = [null];
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__VELMORANT_HOST__;
});

describe("updates", () => {
  it("offers an update: versions, notes, the disabled install button, the notice and the dot", async () => {
    answers = [{ version: "1.0.74", notes: "Fixes.\nA very-long-word-without-breaks" }];
    installHost();
    renderAt("/");
    expect(await screen.findByText("What's included")).toBeTruthy();
    expect(screen.getByTestId("installed-version").textContent).toBe("1.0.73");
    expect(screen.getByTestId("installed-version").getAttribute("title")).toBe("1.0.73");
    expect(screen.getByTestId("available-version").textContent).toBe("1.0.74");
    expect(screen.getByTestId("update-notes").textContent).toBe("Fixes.\nA very-long-word-without-breaks");
    expect(installButton()).toHaveProperty("disabled", true);
    expect(screen.getByText("Installation is not enabled in this build.")).toBeTruthy();
    const notice = screen.getByTestId("update-notice");
    expect(notice.getAttribute("href")).toBe("/updates");
    expect(notice.textContent).toContain("New update available");
    expect(notice.textContent).toContain("Velmorant 1.0.74");
    expect(screen.getByTestId("dot").textContent).toBe("true");
  });

  it("offers the installed version itself when the updater does: the page compares nothing", async () => {
    answers = [{ version: "1.0.73", notes: null }];
    installHost();
    renderAt("/updates");
    expect(await screen.findByText("Release notes are not available.")).toBeTruthy();
    expect(screen.getByTestId("available-version").textContent).toBe("1.0.73");
  });

  it.each(["/updates", "/updates/", "/UPDATES", "/send", "/Send", "/send/review", "/wallet-setup", "/Wallet-Setup", "/wallet-setup/authenticator"])("hides the notice on %s", async (path) => {
    answers = [{ version: "1.0.74", notes: "" }];
    installHost();
    renderAt(path);
    expect(await screen.findByText("Release notes are not available.")).toBeTruthy();
    expect(screen.queryByTestId("update-notice")).toBeNull();
  });

  it("says up to date when nothing is offered", async () => {
    installHost("2.3.4");
    renderAt("/updates");
    expect(await screen.findByText("No updates available")).toBeTruthy();
    expect(screen.getByText("You are running the latest available version of Velmorant Wallet.")).toBeTruthy();
    expect(screen.getByTestId("available-version").textContent).toBe("Up to date");
    expect(screen.getByTestId("installed-version").textContent).toBe("2.3.4");
    expect(screen.queryByRole("button", { name: "Update Now" })).toBeNull();
    expect(screen.queryByTestId("update-notice")).toBeNull();
    expect(screen.getByTestId("dot").textContent).toBe("false");
  });

  it.each([
    ["a failure text", new Error("no update manifest could be read: refused")],
    ["a malformed answer", { version: 74 }],
    ["notes of the wrong type", { version: "1.0.74", notes: 3 }],
  ])("shows the error state for %s without the failure text", async (_case, answer) => {
    answers = [answer];
    installHost();
    renderAt("/updates");
    expect(await screen.findByText("Unable to check for updates")).toBeTruthy();
    expect(screen.getByText("The update service is temporarily unavailable.")).toBeTruthy();
    expect(document.body.textContent).not.toContain("refused");
    expect(screen.getByTestId("available-version").textContent).toBe("—");
  });

  it("outside the desktop shows the error at once and the installed version as a dash", async () => {
    renderAt("/updates");
    expect(await screen.findByText("Unable to check for updates")).toBeTruthy();
    expect(screen.getByTestId("installed-version").textContent).toBe("—");
  });

  it("a failed version query leaves the dash", async () => {
    installHost(new Error("no version"));
    renderAt("/updates");
    expect(await screen.findByText("No updates available")).toBeTruthy();
    expect(screen.getByTestId("installed-version").textContent).toBe("—");
  });

  it("checks again on demand, one check at a time, and recovers from an error", async () => {
    let release: (value: unknown) => void = () => {};
    answers = [new Error("offline")];
    installHost();
    renderAt("/updates");
    expect(await screen.findByText("Unable to check for updates")).toBeTruthy();
    answers = [new Promise((resolve) => (release = resolve))];
    const button = screen.getByRole("button", { name: "Check for Updates" });
    fireEvent.click(button);
    expect(screen.getByRole("button", { name: "Checking for updates…" })).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: "Checking for updates…" }));
    await act(async () => release({ version: "1.1.0", notes: null }));
    expect(await screen.findByText("What's included")).toBeTruthy();
    expect(checks()).toBe(2);
  });

  it("checks every 30 minutes while the window is visible, and skips while hidden", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    let visibility: DocumentVisibilityState = "visible";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    installHost();
    renderAt("/");
    await waitFor(() => expect(checks()).toBe(1));
    visibility = "hidden";
    await act(async () => vi.advanceTimersByTime(UPDATE_CHECK_INTERVAL_MS));
    expect(checks()).toBe(1);
    visibility = "visible";
    await act(async () => vi.advanceTimersByTime(UPDATE_CHECK_INTERVAL_MS));
    expect(checks()).toBe(2);
  });

  it("useUpdates fails outside the provider", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => renderHook(() => useUpdates())).toThrow(PROVIDER_UNAVAILABLE);
  });

  it.each(["en-US", "en-CA", "xx"])("status texts for %s fall back to English", (locale) => {
    expect(updateStatusTextsFor(locale).upToDate).toBe("Up to date");
  });
});
