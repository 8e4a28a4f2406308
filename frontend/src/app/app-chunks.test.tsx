// @vitest-environment jsdom
// When the wallet's screens (their own chunk) load: a new profile's terms screen shows without
// them and they load once it is up; a profile that accepted the terms has them before the first
// render.
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ACCEPTANCE_STORAGE_KEY } from "../features/terms/acceptance";
import { agreementResources } from "../features/terms/agreement-resources";

const walletScreens = vi.hoisted(() => ({ evaluated: 0 }));
vi.mock("./wallet-screens", async (importOriginal) => {
  walletScreens.evaluated += 1;
  return importOriginal();
});

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe("the wallet screens' chunk", () => {
  it("is left out of a new profile's terms screen and loaded once that screen is up", async () => {
    vi.resetModules();
    walletScreens.evaluated = 0;
    const { App, startupChecks } = await import("./app");
    await startupChecks;
    expect(walletScreens.evaluated).toBe(0);

    render(<App />);
    expect(await screen.findByRole("heading", { name: "Velmorant Wallet Terms of Service" })).toBeTruthy();
    await waitFor(() => expect(walletScreens.evaluated).toBe(1));
  });

  it("is loaded before the first render for a profile that accepted the terms", async () => {
    const english = agreementResources.languages[0]!;
    localStorage.setItem(
      ACCEPTANCE_STORAGE_KEY,
      JSON.stringify({ version: agreementResources.version, language: english.id, contentSha256: english.sha256, acceptedAt: new Date().toISOString(), action: "ACCEPT" }),
    );
    vi.resetModules();
    walletScreens.evaluated = 0;
    const { App, startupChecks } = await import("./app");
    await startupChecks;
    expect(walletScreens.evaluated).toBe(1);

    // Nothing suspends: the setup page is there without waiting for a chunk.
    render(<App />);
    expect(await screen.findByRole("heading", { name: "Native Wallet Required" })).toBeTruthy();
  });
});
