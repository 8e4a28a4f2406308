// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { TestProviders } from "../../testing/test-providers";
import { installFakeService } from "../../testing/fake-service";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
const session = { walletId: WALLET, deviceId: "d", accessToken: "T", mfaComplete: true, local: {} };

vi.mock("../../session/desktop-session", () => ({
  getWalletSessionIdentitySnapshot: () => WALLET,
  getDesktopSession: async () => session,
  subscribeDesktopSession: () => () => {},
}));

const { DisplayNameField } = await import("./display-name-field");

const CREDENTIALS = "Name change not authorized or saved. Check your credentials and try again.";
const KEY_MISSING = "The saved display name can no longer be opened: its key is gone from the system keyring. You can set a new name.";
const OTHER_KEYRING =
  "The display name's key is in a keyring other than the default one. Make that keyring the default again in the system's keyring manager, then open this page again.";
const KEYRING = "The display name cannot be read: the system keyring is locked or not running. Unlock it, then open this page again.";
const UNREADABLE = "The display name saved on this device cannot be read.";

/** The native side answers `profile_display_name` with this name, or refuses with this text. */
function showField(answer: { name: string } | { refusal: string }) {
  installFakeService().on("GET /api/auth/totp/status", { body: { enabled: false, available: true } });
  window.__VELMORANT_HOST__ = {
    invoke: async (command: string) => {
      if (command !== "profile_display_name") return null;
      if ("refusal" in answer) throw answer.refusal;
      return answer.name;
    },
    listen: async () => () => {},
  } as never;
  render(
    <TestProviders>
      <DisplayNameField walletId={WALLET} label="Display Name" fallback="Desktop Wallet" id="settings-panel-profile-first" />
    </TestProviders>,
  );
  return { user: userEvent.setup(), edit: screen.getByRole("button", { name: "Change display name" }) as HTMLButtonElement };
}

afterEach(() => {
  delete window.__VELMORANT_HOST__;
  vi.unstubAllGlobals();
});

describe("the display-name field", () => {
  // what the native display-name store answers, what the field says, and whether it offers the edit
  it.each<[string, string, boolean]>([
    ["the display name's key is missing from the operating-system keyring", KEY_MISSING, true],
    ["the display name's key is in a keyring other than the default one", OTHER_KEYRING, false],
    ["local operating-system protection is unavailable", KEYRING, false],
    ["local operating-system protection is unavailable: the key is in a locked keyring other than the default one", KEYRING, false],
    ["serialization error: the display-name record is damaged", UNREADABLE, false],
    ["invalid signing request", UNREADABLE, false],
  ])("after %j says %j; the edit is offered: %s", async (refusal, shown, offered) => {
    const { edit } = showField({ refusal });
    expect(await screen.findByText(shown)).toBeTruthy();
    expect(screen.queryByText(CREDENTIALS)).toBeNull();
    expect(edit.disabled).toBe(!offered);
    expect((screen.getByLabelText("Display Name") as HTMLInputElement).value).toBe("Desktop Wallet");
  });

  it("offers a new name in place of one whose key is gone, starting from the name shown", async () => {
    const { user, edit } = showField({ refusal: "the display name's key is missing from the operating-system keyring" });
    await screen.findByText(KEY_MISSING);
    await user.click(edit);
    const dialog = await screen.findByRole("dialog");
    expect((dialog.querySelector("input") as HTMLInputElement).value).toBe("Desktop Wallet");
  });

  it("shows a stored name with the edit offered and no failure", async () => {
    const { edit } = showField({ name: "Alice" });
    await vi.waitFor(() => expect((screen.getByLabelText("Display Name") as HTMLInputElement).value).toBe("Alice"));
    expect(edit.disabled).toBe(false);
    for (const text of [CREDENTIALS, KEY_MISSING, OTHER_KEYRING, KEYRING, UNREADABLE]) expect(screen.queryByText(text)).toBeNull();
  });
});
