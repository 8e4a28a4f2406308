// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
// The setup page inside the restricted screen's options: while the access gate checks an opened
// wallet, the wallet list takes no second press.
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ExistingWalletAccessContext } from "../features/access/access-context";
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
});
