// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://localhost/index.html?x=1#top"}
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ACCEPTANCE_STORAGE_KEY } from "../features/terms/acceptance";
import { agreementResources } from "../features/terms/agreement-resources";
import { App } from "./app";

afterEach(() => {
  cleanup();
  localStorage.clear();
});

/** The terms accepted earlier on this profile, in English. */
function acceptTerms() {
  const english = agreementResources.languages[0]!;
  localStorage.setItem(
    ACCEPTANCE_STORAGE_KEY,
    JSON.stringify({ version: agreementResources.version, language: english.id, contentSha256: english.sha256, acceptedAt: new Date().toISOString(), action: "ACCEPT" }),
  );
}

describe("App outside the desktop window", () => {
  it("reads the document path as the overview, then sends every path but setup to the setup page", async () => {
    acceptTerms();
    const replaced = vi.spyOn(window.history, "replaceState");
    render(<App />);
    expect(replaced.mock.calls[0]?.slice(1)).toEqual(["", "/?x=1#top"]);
    await waitFor(() => expect(window.location.pathname).toBe("/wallet-setup"));
    expect(await screen.findByRole("heading", { name: "Native Wallet Required" })).toBeTruthy();
    expect(screen.queryByRole("navigation")).toBeNull();
  });

  it("shows the terms before anything else on a profile that has not accepted them", async () => {
    render(<App />);
    expect(await screen.findByRole("heading", { name: "Velmorant Wallet Terms of Service" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "ACCEPT" })).toHaveProperty("disabled", true);
    expect(screen.queryByRole("heading", { name: "Native Wallet Required" })).toBeNull();
  });
});
