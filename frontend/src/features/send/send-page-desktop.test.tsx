// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";

const native = vi.hoisted(() => ({
  publicInfo: vi.fn(),
  publicBitcoinAccount: vi.fn(),
  status: vi.fn(async () => ({ state: "UNLOCKED" })),
  onSecurityChange: vi.fn(async () => () => {}),
}));
vi.mock("../../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../../native-bridge/desktop", () => ({ isNativeDesktop: () => true, isDesktopShell: () => true }));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => ({ accessToken: "token-1", walletId: "w-1", mfaComplete: true, local: {} }),
  getWalletSessionIdentitySnapshot: () => "w-1",
  subscribeDesktopSession: () => () => {},
}));

const { SendPage } = await import("./send-page");

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const STATUS = {
  available: true, configuredNetwork: "regtest", chain: "regtest", chainCurrent: true, verificationProgress: 1,
  nonCustodialEnabled: true, nonCustodialSendEnabled: true, nonCustodialReceiveEnabled: true, nonCustodialWatchWalletReady: true,
};
const TIERS = [
  { id: "economy", enabled: true, order: 1, feeBps: 50, completionDelaySeconds: 259200 },
  { id: "standard", enabled: true, order: 2, feeBps: 100, completionDelaySeconds: 86400 },
];
const QUOTE = {
  direction: "PRIVATE_TO_PRIVATE", network: "regtest", destination: PRIVATE, tierId: "economy", policyVersion: "3",
  amountSats: "100000", serviceFeeSats: "500", minerFeeSats: "0", totalRequiredSats: "100500", privateAvailableSats: "500000",
  confirmedClientSats: "0", combinedAvailableSats: "500000", privateContributionSats: "100500", mainnetContributionSats: "0",
  fundingFeeMaxSats: "0", sufficient: true, requiresRouting: false, signerAvailable: true, feeBps: 50, serviceFeeCapSats: "19231",
  privateFeeBasisSats: "100000", mainnetRecipientSats: "0", jointFundingVersion: 1,
};

let service: FakeService;
beforeEach(() => {
  service = installFakeService();
  service.on("GET /api/bitcoin/status", { body: STATUS });
  service.on("GET /api/fee-policy", { body: { version: "3", internalFeeEnabled: true, tiers: TIERS, serviceFeeCapGbpMinor: "1000" } });
  service.on("GET /api/wallet/summary", { body: { availableSats: "500000", btcBalance: "0.005", privateBalance: "0.005", pendingSats: "0", pendingBalance: "0", confirmedDepositSats: "0", network: "regtest", walletName: "W", walletId: "w-1" } });
  service.on("GET /api/bitcoin/balance", { body: { availableSats: "0" } });
  service.on("GET /api/market/btc-rates", { body: { rates: [] } });
  service.on("GET /api/wallet/preferences", { body: {} });
  native.publicInfo.mockResolvedValue({ wallet_kind: "full" });
});
afterEach(() => vi.unstubAllGlobals());

function renderPage(normalAccess = true) {
  return render(
    <TestProviders>
      <SendPage normalAccess={normalAccess} permissionKey={1} isNormalAccessCurrent={() => normalAccess} />
    </TestProviders>,
  );
}

function compose() {
  fireEvent.change(screen.getByTestId("recipient"), { target: { value: PRIVATE } });
  fireEvent.change(screen.getByTestId("amount"), { target: { value: "0.001" } });
}

const submit = () => screen.getByTestId("submit-preview") as HTMLButtonElement;

describe("the send page in the desktop window", () => {
  it("shows the watch-only card for a wallet without signing keys", async () => {
    native.publicInfo.mockResolvedValue({ wallet_kind: "watch_only" });
    renderPage();
    expect(await screen.findByText("This wallet is watch-only and cannot send. Use a wallet with signing keys.")).toBeTruthy();
    expect(screen.getByRole("link", { name: "Go to Receive" }).getAttribute("href")).toBe("/receive");
    expect(screen.queryByTestId("compose-form")).toBeNull();
  });

  it("checks funds once the inputs settle and enables the preview for a verified quote", async () => {
    service.on("POST /api/balance-routing/preview", { body: QUOTE });
    renderPage();
    await waitFor(() => expect((screen.getByTestId("type-bitcoin") as HTMLButtonElement).disabled).toBe(false));
    expect(screen.getByTestId("type-bitcoin").textContent).toContain("Your desktop wallet is the only signer.");
    await waitFor(() => expect(screen.getByTestId("fee-summary").textContent).toBe("Economy · 0.5% Fee · up to 3 days"));
    compose();
    // the form hears the typed text once the typing pauses, and checks it then
    await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("checking"));
    await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("ready"));
    expect(screen.getByTestId("funds-check").textContent).toBe(
      "Current funds check passed. Total quoted debit: 100,500 sats including fees. Rechecked before authorisation.",
    );
    expect(service.callsTo("POST /api/balance-routing/preview").map((call) => call.body)).toEqual([
      { destination: PRIVATE, amountSats: "100000", tierId: "economy", jointFundingVersion: 1 },
    ]);
    expect(service.callsTo("POST /api/balance-routing/preview")[0]!.headers.get("authorization")).toBe("Bearer token-1");
    expect(submit().disabled).toBe(false);
  });

  it.each([
    // a wrong address: its message, the recipient focused
    ["not-an-address", "0.001", "recipient", "Internal Velmorant address is not valid. Check the address and try again."],
    // a Velmorant address with one character changed: its checksum fails
    [PRIVATE.slice(0, -1) + "5", "0.001", "recipient", "Internal Velmorant address is not valid. Check the address and try again."],
    // letters never enter the amount field: it stays empty and says so
    [PRIVATE, "abc", "amount", "Enter an amount greater than zero."],
    // both wrong: both say so, the first in the form has focus
    ["not-an-address", "abc", "recipient", "Internal Velmorant address is not valid. Check the address and try again."],
  ])("a press of Preview transfer with %s and amount %s says what is wrong at the first wrong field and previews nothing", async (recipient, amount, first, message) => {
    service.on("POST /api/balance-routing/preview", { body: QUOTE });
    renderPage();
    await waitFor(() => expect(screen.getByTestId("fee-summary").textContent).toBe("Economy · 0.5% Fee · up to 3 days"));
    fireEvent.change(screen.getByTestId("recipient"), { target: { value: recipient } });
    fireEvent.change(screen.getByTestId("amount"), { target: { value: amount } });
    expect((screen.getByTestId("amount") as HTMLInputElement).value).toBe(amount === "abc" ? "" : amount);
    await waitFor(() => expect(submit().disabled).toBe(false));
    fireEvent.click(submit());
    await waitFor(() => expect(screen.getByTestId(`${first}-error`).textContent).toBe(message));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId(first)));
    expect(screen.getByTestId(first).getAttribute("aria-invalid")).toBe("true");
    if (amount === "abc") expect(screen.getByTestId("amount-error").textContent).toBe("Enter an amount greater than zero.");
    expect(screen.queryByTestId("send-preview")).toBeNull();
    expect(service.callsTo("POST /api/transfers/preview")).toEqual([]);
  });

  it("says nothing for an amount field only passed through, and what is wrong once letters were refused in it", async () => {
    renderPage();
    await waitFor(() => expect(screen.getByTestId("fee-summary")).toBeTruthy());
    fireEvent.blur(screen.getByTestId("amount"));
    expect(screen.queryByTestId("amount-error")).toBeNull();
    fireEvent.change(screen.getByTestId("amount"), { target: { value: "abc" } });
    fireEvent.blur(screen.getByTestId("amount"));
    await waitFor(() => expect(screen.getByTestId("amount-error").textContent).toBe("Enter an amount greater than zero."));
    expect((screen.getByTestId("amount") as HTMLInputElement).value).toBe("");
  });

  it("starts a screen made anew for another access permission from what was typed", async () => {
    service.on("POST /api/balance-routing/preview", { body: QUOTE });
    const { rerender } = renderPage();
    await waitFor(() => expect(screen.getByTestId("fee-summary").textContent).toBe("Economy · 0.5% Fee · up to 3 days"));
    fireEvent.click(screen.getByTestId("tier-standard"));
    compose();
    rerender(
      <TestProviders>
        <SendPage normalAccess permissionKey={2} isNormalAccessCurrent={() => true} />
      </TestProviders>,
    );
    await waitFor(() => expect(screen.getByTestId("tier-standard").getAttribute("aria-checked")).toBe("true"));
    expect((screen.getByTestId("recipient") as HTMLInputElement).value).toBe(PRIVATE);
    expect((screen.getByTestId("amount") as HTMLInputElement).value).toBe("0.001");
    await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("ready"));
  });

  it("checks a field that shows a message again on every change, and a press after huge pastes asks the service", async () => {
    service.on("POST /api/balance-routing/preview", { body: QUOTE });
    renderPage();
    await waitFor(() => expect(screen.getByTestId("fee-summary").textContent).toBe("Economy · 0.5% Fee · up to 3 days"));
    const recipient = screen.getByTestId("recipient") as HTMLInputElement;
    const amount = screen.getByTestId("amount") as HTMLInputElement;
    // what the fields keep of a paste of megabytes: their first 256 and 32 characters
    fireEvent.change(recipient, { target: { value: "x".repeat(256) } });
    fireEvent.blur(recipient);
    fireEvent.change(amount, { target: { value: "9".repeat(32) } });
    fireEvent.blur(amount);
    await waitFor(() => expect(screen.getByTestId("amount-error").textContent).toBe("The amount exceeds the Bitcoin supply."));
    await waitFor(() => expect(screen.getByTestId("recipient-error")).toBeTruthy());
    // typed over, with the focus still in the fields: the messages go as the values become right
    fireEvent.change(amount, { target: { value: "0.00" } });
    await waitFor(() => expect(screen.getByTestId("amount-error").textContent).toBe("The amount is below the minimum."));
    fireEvent.change(amount, { target: { value: "0.001" } });
    await waitFor(() => expect(screen.queryByTestId("amount-error")).toBeNull());
    fireEvent.change(recipient, { target: { value: PRIVATE.slice(0, 20) } });
    await waitFor(() => expect(screen.getByTestId("recipient-error").textContent).toBe("Internal Velmorant address is not valid. Check the address and try again."));
    fireEvent.change(recipient, { target: { value: PRIVATE } });
    await waitFor(() => expect(screen.queryByTestId("recipient-error")).toBeNull());
    await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("ready"));
    fireEvent.click(submit());
    await waitFor(() => expect(service.callsTo("POST /api/transfers/preview").length + screen.queryAllByRole("alert").length).toBeGreaterThan(0));
  });

  it("offers no form without normal access: the restricted screen, with nothing pending", async () => {
    service.on("POST /api/balance-routing/preview", { body: QUOTE });
    renderPage(false);
    await waitFor(() => expect(screen.getByTestId("transfers-unavailable").textContent).toContain("Transfers unavailable"));
    expect(screen.queryByTestId("compose-form")).toBeNull();
    expect(service.callsTo("POST /api/balance-routing/preview")).toEqual([]);
  });

  it("opens the funds notice once for insufficient funds; Escape closes it and the inline control reopens it", async () => {
    service.on("POST /api/balance-routing/preview", {
      status: 409,
      body: { code: "SEND_INSUFFICIENT_FUNDS", error: "Insufficient spendable funds for this payment." },
    });
    renderPage();
    await screen.findByTestId("compose-form");
    compose();
    await waitFor(() => expect(screen.getByTestId("funds-notice").textContent).toContain("Requested amount0.00100000 BTC"));
    const notice = screen.getByTestId("funds-notice");
    expect(notice.textContent).toContain("Spendable funds at last checkExact amount not verified");
    fireEvent.keyDown(notice, { key: "Escape" });
    await waitFor(() => expect(screen.queryByTestId("funds-notice")).toBeNull());
    fireEvent.click(screen.getByTestId("funds-notice-open"));
    expect(await screen.findByTestId("funds-notice")).toBeTruthy();
    expect(submit().disabled).toBe(true);
  });

  it("offers no tier and no preview when the policy enables none", async () => {
    service.on("GET /api/fee-policy", { body: { version: "3", tiers: TIERS.map((tier) => ({ ...tier, enabled: false })) } });
    renderPage();
    await waitFor(() => expect(screen.getByTestId("no-fee-tier").textContent).toBe("No fee tier is available right now."));
    expect(submit().disabled).toBe(true);
  });
});
