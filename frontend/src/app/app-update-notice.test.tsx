// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
// The update notice is mounted with the update provider, above the gates: an offered update is
// pointed out on the terms screen too, not only inside the wallet layout.
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "./app";

beforeEach(() => {
  const invoke = vi.fn(async (command: string) => {
    if (command === "plugin:app|version") return "1.0.73";
    if (command === "check_trusted_update") return { version: "1.0.74", notes: "Fixes." };
    if (command === "security_status") return { state: "LOCKED" };
    if (command === "list_local_wallets") return [];
    throw "unavailable";
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn(async () => () => {}) } as never;
});
afterEach(() => {
  cleanup();
  delete window.__VELMORANT_HOST__;
  localStorage.clear();
});

describe("the update notice in the application", () => {
  it("shows over the terms screen", async () => {
    render(<App />);
    expect(await screen.findByRole("heading", { name: "Velmorant Wallet Terms of Service" })).toBeTruthy();
    const notice = await screen.findByTestId("update-notice");
    expect(notice.textContent).toContain("Velmorant 1.0.74");
  });
});
