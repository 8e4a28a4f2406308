// @vitest-environment jsdom
// A contact picked on the send form fills the recipient only while the payment guard holds: the
// session is this wallet's, its second factor is done and normal access is still current.
// Otherwise the field keeps what it had and a notice says why.
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastStore } from "../../lib/toast-store";
import { installFakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";
import type { ContactPickerSlot } from "./contact-picker-slot";

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const CONTACT = "velmo1qqqsyqcyq5rqwzqfpg9scrgwpugpzysn";
const SESSION = { accessToken: "token-1", walletId: "w-1", mfaComplete: true, local: {} };

const native = vi.hoisted(() => ({
  publicInfo: vi.fn(async () => ({ wallet_kind: "full" })),
  publicBitcoinAccount: vi.fn(),
  status: vi.fn(async () => ({ state: "UNLOCKED" })),
  onSecurityChange: vi.fn(async () => () => {}),
}));
const sessions = vi.hoisted(() => ({ atPick: vi.fn() }));
vi.mock("../../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../../native-bridge/desktop", () => ({ isNativeDesktop: () => true, isDesktopShell: () => true }));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: sessions.atPick,
  getWalletSessionIdentitySnapshot: () => "w-1",
  subscribeDesktopSession: () => () => {},
}));

const { SendPage } = await import("./send-page");
const { PAYMENT_GUARD_TEXT } = await import("./send-screen");

/** The app's contact picker stands here as one button that picks one address. */
const picker: ContactPickerSlot = ({ onPick, disabled }) => (
  <button type="button" disabled={disabled} onClick={() => onPick(CONTACT)}>
    pick contact
  </button>
);

let accessCurrent = true;
beforeEach(() => {
  accessCurrent = true;
  sessions.atPick.mockReset();
  sessions.atPick.mockResolvedValue(SESSION);
  toastStore.dismiss();
  toastStore.dispatch({ type: "REMOVE_TOAST" });
  const service = installFakeService();
  service.on("GET /api/bitcoin/status", { body: { available: true, configuredNetwork: "regtest", chain: "regtest", chainCurrent: true } });
  service.on("GET /api/fee-policy", { body: { version: "3", internalFeeEnabled: true, tiers: [], serviceFeeCapGbpMinor: "1000" } });
  service.on("GET /api/wallet/preferences", { body: {} });
});
afterEach(() => vi.unstubAllGlobals());

async function renderForm() {
  render(
    <TestProviders>
      <SendPage normalAccess permissionKey={1} isNormalAccessCurrent={() => accessCurrent} contactPicker={picker} />
    </TestProviders>,
  );
  const recipient = (await screen.findByTestId("recipient")) as HTMLInputElement;
  fireEvent.change(recipient, { target: { value: PRIVATE } });
  return recipient;
}

const toastTitles = () => toastStore.getState().toasts.map((entry) => entry.title);

describe("a contact picked on the send form", () => {
  it("fills the recipient while the payment guard holds", async () => {
    const recipient = await renderForm();
    const calls = sessions.atPick.mock.calls.length;
    fireEvent.click(screen.getByRole("button", { name: "pick contact" }));
    await waitFor(() => expect(recipient.value).toBe(CONTACT));
    expect(sessions.atPick.mock.calls.length).toBeGreaterThan(calls);
    expect(toastTitles()).toEqual([]);
  });

  it.each([
    ["the session is another wallet's", () => sessions.atPick.mockResolvedValue({ ...SESSION, walletId: "w-2" }), PAYMENT_GUARD_TEXT],
    ["the second factor is not done", () => sessions.atPick.mockResolvedValue({ ...SESSION, mfaComplete: false }), PAYMENT_GUARD_TEXT],
    ["normal access is no longer current", () => (accessCurrent = false), PAYMENT_GUARD_TEXT],
    ["the sign-in fails", () => sessions.atPick.mockRejectedValue(new Error("Wallet temporarily restricted")), "Wallet temporarily restricted"],
    ["the sign-in fails without a text", () => sessions.atPick.mockRejectedValue(new Error("")), PAYMENT_GUARD_TEXT],
  ])("keeps the recipient and says why when %s", async (_case, breakGuard, notice) => {
    const recipient = await renderForm();
    breakGuard();
    fireEvent.click(screen.getByRole("button", { name: "pick contact" }));
    await waitFor(() => expect(toastTitles()).toEqual([notice]));
    expect(toastStore.getState().toasts[0]!.variant).toBe("destructive");
    expect(recipient.value).toBe(PRIVATE);
  });
});
