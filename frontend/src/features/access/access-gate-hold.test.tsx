// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
// The access gate under a security hold: "Manage native wallet vault" lets the setup routes
// through with the wallet options open, and the hold screen's retry signs in again, turning to
// the authenticator route when the service asks for a second factor.
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { clearWalletHeld, loadWalletHold, markWalletHeld } from "../../session/hold-flag";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { renderAccessGate } from "./testing/render-access-gate";

const IDENTITY = "a1".repeat(32);
const signIn = vi.hoisted(() => ({ getDesktopSession: vi.fn(), resetDesktopSession: vi.fn() }));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: signIn.getDesktopSession,
  resetDesktopSession: signIn.resetDesktopSession,
  verifyCurrentWalletAccess: async () => true,
}));


const REGION = "GET /api/region/access";
const HOLD_TITLE = "Wallet temporarily restricted";

/** A failure of the sign-in with the service's code, as the session layer throws it. */
function failure(code: string): Error {
  return Object.assign(new Error(code), { code });
}

let service: FakeService;
beforeEach(() => {
  window.__VELMORANT_HOST__ = { invoke: vi.fn(async () => null), listen: vi.fn(async () => () => {}) };
  service = installFakeService();
  service.on(REGION, { body: { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null } });
  signIn.getDesktopSession.mockReset();
  signIn.resetDesktopSession.mockReset();
  loadWalletHold({ wallet_identity_public_key: IDENTITY });
  markWalletHeld(IDENTITY);
});
afterEach(() => {
  cleanup();
  clearWalletHeld(IDENTITY);
  delete window.__VELMORANT_HOST__;
  vi.unstubAllGlobals();
});

const renderGate = (path = "/") => renderAccessGate(<p data-testid="content">wallet</p>, path);

const holdScreen = () => screen.queryByTestId("security-hold-screen");

describe("access gate in manage mode", () => {
  it("opens the wallet options on the setup route instead of the hold screen, and only there", async () => {
    const location = renderGate();
    await waitFor(() => expect(screen.getByRole("heading", { level: 1 }).textContent).toBe(HOLD_TITLE));
    expect(screen.queryByTestId("content")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Manage native wallet vault" }));
    await waitFor(() => expect(holdScreen()).toBeNull());
    expect(location.history.at(-1)).toBe("/wallet-setup");
    expect(screen.getByText("existing wallets")).toBeTruthy();
    expect(screen.queryByTestId("content")).toBeNull();

    act(() => location.navigate("/wallet-setup/authenticator"));
    expect(holdScreen()).toBeNull();
    act(() => location.navigate("/send"));
    await waitFor(() => expect(holdScreen()).not.toBeNull());
    expect(screen.queryByTestId("content")).toBeNull();
  });

  it("ends when the hold changes", async () => {
    const location = renderGate();
    fireEvent.click(await screen.findByRole("button", { name: "Manage native wallet vault" }));
    await waitFor(() => expect(holdScreen()).toBeNull());

    act(() => clearWalletHeld(IDENTITY));
    act(() => markWalletHeld(IDENTITY));
    expect(location.history.at(-1)).toBe("/wallet-setup");
    await waitFor(() => expect(holdScreen()).not.toBeNull());
  });
});

describe("the hold screen's retry", () => {
  it("drops the session, signs in again and keeps its button disabled meanwhile", async () => {
    let fail!: (reason: unknown) => void;
    signIn.getDesktopSession.mockImplementation(() => new Promise((_resolve, reject) => (fail = reject)));
    renderGate();
    const retry = await screen.findByRole("button", { name: "Try again" });
    fireEvent.click(retry);
    await waitFor(() => expect(retry).toHaveProperty("disabled", true));
    expect(signIn.resetDesktopSession).toHaveBeenCalledTimes(1);
    expect(signIn.getDesktopSession).toHaveBeenCalledTimes(1);

    fireEvent.click(retry);
    expect(signIn.getDesktopSession).toHaveBeenCalledTimes(1);
    await act(async () => fail(failure("WALLET_TEMPORARILY_RESTRICTED")));
    await waitFor(() => expect(retry).toHaveProperty("disabled", false));
  });

  it.each([
    ["a second factor is asked for", failure("TOTP_REQUIRED"), "/wallet-setup/authenticator", false],
    ["the wallet is still held", failure("WALLET_TEMPORARILY_RESTRICTED"), "/", true],
    ["the service is unreachable", new TypeError("Failed to fetch"), "/", true],
  ])("when %s", async (_case, reason, path, holdShown) => {
    signIn.getDesktopSession.mockRejectedValue(reason);
    const location = renderGate();
    const retry = await screen.findByRole<HTMLButtonElement>("button", { name: "Try again" });
    fireEvent.click(retry);
    expect(signIn.getDesktopSession).toHaveBeenCalledTimes(1);
    // the retry has ended once its button is enabled again or gone with the hold screen
    await waitFor(() => expect(retry.isConnected && retry.disabled).toBe(false));
    expect(location.history.at(-1)).toBe(path);
    expect(holdScreen() !== null).toBe(holdShown);
    if (!holdShown) expect(screen.getByText("existing wallets")).toBeTruthy();
    expect(screen.queryByTestId("content")).toBeNull();
  });
});
