// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
// The settings screen hands the authenticator panel the confirm label of its code dialog in the
// active language ("Authorize & save" translated), not in English.
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LOCALE_STORAGE_KEY } from "../i18n/locales";
import { loadLocaleTables } from "../i18n/registry";
import { installFakeService } from "../testing/fake-service";
import { TestProviders } from "../testing/test-providers";

const SESSION = { accessToken: "token-1", walletId: "w-1", deviceId: "d-1", mfaComplete: true, local: {} };
vi.mock("../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => SESSION,
  getWalletSessionIdentitySnapshot: () => SESSION.walletId,
}));
vi.mock("../session/use-wallet-session-identity", () => ({ useWalletSessionIdentity: () => null }));

const { SettingsScreen } = await import("./settings-screen");

beforeEach(() => {
  const service = installFakeService();
  service.on("GET /api/auth/totp/status", { body: { enabled: true, available: true } });
  HTMLDialogElement.prototype.showModal = function (this: HTMLDialogElement) {
    this.open = true;
  };
  HTMLDialogElement.prototype.close = function (this: HTMLDialogElement) {
    this.open = false;
  };
});
afterEach(() => {
  cleanup();
  document.querySelector("dialog")?.remove();
  localStorage.clear();
  vi.unstubAllGlobals();
});

describe("the authenticator code dialog on the settings screen", () => {
  it.each([
    ["de", "Sicherheit", "Backup-Codes neu erzeugen", "Autorisieren und speichern"],
    ["ja", "セキュリティ", "バックアップコードを再生成", "承認して保存"],
  ])("in %s confirms with the translated label", async (locale, securityTab, action, confirm) => {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
    await loadLocaleTables(locale as Parameters<typeof loadLocaleTables>[0]);
    const user = userEvent.setup();
    render(
      <TestProviders>
        <SettingsScreen />
      </TestProviders>,
    );
    await user.click(screen.getByRole("tab", { name: securityTab }));
    await user.click(await screen.findByRole("button", { name: action }));
    const dialog = await waitFor(() => {
      const shown = document.querySelector("dialog");
      expect(shown?.open).toBe(true);
      return shown!;
    });
    const buttons = [...dialog.querySelectorAll("button")];
    expect(buttons.find((button) => button.type === "submit")?.textContent).toBe(confirm);
    expect(dialog.textContent).not.toContain("Authorize & save");
    act(() => dialog.dispatchEvent(new Event("cancel", { cancelable: true })));
  });
});
