// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
// The setup page inside the restricted screen's options: while the access gate checks an opened
// wallet, the wallet list takes no second press.
import { render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { accessText } from "../api/access";
import { ExistingWalletAccessContext } from "../features/access/access-context";
import { LOCALE_STORAGE_KEY } from "../i18n/locales";
import { setupText } from "../i18n/setup-text";
import { TestProviders } from "../testing/test-providers";
import { WalletSetupPage } from "./wallet-setup-page";

const wallet = (index: number) => ({
  wallet_id: index.toString(16).padStart(32, "0"),
  wallet_name: `Wallet ${index + 1}`,
  wallet_kind: "full",
  backup_verified: true,
  device_public_key: "k",
});
const WALLETS = Array.from({ length: 7 }, (_, i) => wallet(i));

beforeEach(() => {
  const invoke = vi.fn(async (command: string) => {
    if (command === "list_local_wallets") return WALLETS;
    if (command === "get_public_wallet_info") return WALLETS[0];
    return null;
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn(async () => () => {}) } as never;
});
afterEach(() => {
  delete window.__VELMORANT_HOST__;
  vi.restoreAllMocks();
});

describe("the wallet list under the access gate's check", () => {
  it.each([true, false])("with the check running: %s", async (busy) => {
    const openExistingWallet = vi.fn(async () => "checked" as const);
    render(
      <TestProviders>
        <ExistingWalletAccessContext.Provider value={{ existingOnly: true, openExistingWallet, busy }}>
          <WalletSetupPage />
        </ExistingWalletAccessContext.Provider>
      </TestProviders>,
    );
    const next = (await screen.findByRole("button", { name: "Next page" })) as HTMLButtonElement;
    expect(next.disabled).toBe(busy);
    const [first] = await screen.findAllByRole("button", { name: "Open Wallet" });
    await userEvent.click(first!);
    const enter = (await screen.findByRole("button", { name: busy ? /Checking wallet access…/ : /Enter Cockpit/ })) as HTMLButtonElement;
    expect(enter.disabled).toBe(busy);
    await userEvent.click(enter);
    await waitFor(() => expect(openExistingWallet).toHaveBeenCalledTimes(busy ? 0 : 1));
  });

  it.each([
    ["en-US", "Access could not be confirmed. Please try again."],
    ["de", accessText("de", "authBody")],
  ])("says in %s that access was not confirmed when the check refuses", async (locale, shown) => {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
    let unlocked = false;
    window.__VELMORANT_HOST__ = {
      invoke: vi.fn(async (command: string) => {
        if (command === "list_local_wallets") return WALLETS;
        if (command === "get_public_wallet_info") {
          if (!unlocked) throw "wallet is locked";
          return WALLETS[0];
        }
        if (command === "unlock_wallet") {
          unlocked = true;
          return WALLETS[0];
        }
        return null;
      }),
      listen: vi.fn(async () => () => {}),
    } as never;
    try {
      const openExistingWallet = vi.fn(async () => "denied" as const);
      render(
        <TestProviders>
          <ExistingWalletAccessContext.Provider value={{ existingOnly: true, openExistingWallet, busy: false }}>
            <WalletSetupPage />
          </ExistingWalletAccessContext.Provider>
        </TestProviders>,
      );
      await waitFor(() => expect(document.documentElement.lang).toBe(locale));
      await userEvent.click(await screen.findByRole("button", { name: new RegExp(setupText(locale, "openExistingWallet"), "i") }));
      const [first] = await screen.findAllByTestId("wallet-card");
      await userEvent.click(within(first!).getByRole("button", { expanded: false }));
      await userEvent.type(document.querySelector<HTMLInputElement>(`#unlock-${WALLETS[0]!.wallet_id}`)!, "Correct-Horse-1{Enter}");
      await waitFor(() => expect(openExistingWallet).toHaveBeenCalledTimes(1));
      expect((await screen.findByRole("alert")).textContent).toContain(shown);
    } finally {
      localStorage.clear();
    }
  });
});
