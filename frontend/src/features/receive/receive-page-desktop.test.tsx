// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastStore } from "../../lib/toast-store";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";

const native = vi.hoisted(() => ({ publicInfo: vi.fn(), publicBitcoinAccount: vi.fn() }));
vi.mock("../../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../../native-bridge/desktop", () => ({ isNativeDesktop: () => true, isDesktopShell: () => true }));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => ({ accessToken: "token-1", walletId: "w-1", local: { velmorant_address: "velmo1identity" } }),
}));

const { ReceivePage } = await import("./receive-page");

const STATUS = {
  available: true,
  configuredNetwork: "regtest",
  chain: "regtest",
  chainCurrent: true,
  verificationProgress: 1,
  nonCustodialEnabled: true,
  nonCustodialSendEnabled: true,
  nonCustodialReceiveEnabled: false,
  nonCustodialWatchWalletReady: false,
  blocks: 150,
  requiredConfirmations: 1,
};
const ACCOUNT = {
  network: "regtest",
  account_xpub: "tpubAccount",
  receive_descriptor: "wpkh([0a0b0c0d/84'/1'/0']tpubAccount/0/*)",
  change_descriptor: "wpkh([0a0b0c0d/84'/1'/0']tpubAccount/1/*)",
  first_receive_address: "bcrt1qfirstreceive",
  first_change_address: "bcrt1qfirstchange",
};
const FULL = { wallet_kind: "full", velmorant_address: "velmo1identity", watch_only_source: null, watch_only_format: null };

const field = (id: string) => (screen.getByTestId(`${id}-field`) as HTMLInputElement).value;

/** The address button once the network status has arrived (it is disabled before). */
async function clickWhenEnabled(name: string) {
  const button = (await screen.findByRole("button", { name })) as HTMLButtonElement;
  await waitFor(() => expect(button.disabled).toBe(false));
  fireEvent.click(button);
}

describe("receive page in the desktop window", () => {
  let service: FakeService;
  beforeEach(() => {
    service = installFakeService();
    service.on("GET /api/bitcoin/status", { body: STATUS });
    service.on("POST /api/bitcoin/noncustodial/account", { body: { registered: true } });
    native.publicInfo.mockResolvedValue(FULL);
    native.publicBitcoinAccount.mockResolvedValue(ACCOUNT);
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
    vi.clearAllMocks();
  });

  it("registers the account, in member order and with the bearer, before showing its first receive address", async () => {
    render(<TestProviders><ReceivePage /></TestProviders>);
    await waitFor(() => expect(field("bitcoin-address-card")).toBe("bcrt1qfirstreceive"));
    expect(field("private-address-card")).toBe("velmo1identity");
    expect(native.publicBitcoinAccount).toHaveBeenCalledWith("regtest");
    const [call] = service.callsTo("POST /api/bitcoin/noncustodial/account");
    expect(call!.headers.get("authorization")).toBe("Bearer token-1");
    expect(Object.keys(call!.body as object)).toEqual([
      "network", "accountXpub", "receiveDescriptor", "changeDescriptor", "firstReceiveAddress", "firstChangeAddress",
    ]);
    expect(screen.getAllByRole("img")).toHaveLength(2);

    fireEvent.click(screen.getByTestId("bitcoin-address-card-copy"));
    expect(screen.getByTestId("bitcoin-address-card-copy").textContent).toBe("Copied");
    expect(toastStore.getState().toasts[0]).toMatchObject({ title: "Address Copied", description: "Copied to clipboard." });
  });

  it.each([
    ["a refused registration", () => service.on("POST /api/bitcoin/noncustodial/account", { status: 400, body: { code: "INVALID_ACCOUNT", error: "the first addresses do not belong to the account key" } }), /first addresses/],
    ["an account of another network", () => native.publicBitcoinAccount.mockResolvedValue({ ...ACCOUNT, network: "signet" }), /^Native wallet returned a signet account for regtest$/],
    ["a locked wallet", () => native.publicBitcoinAccount.mockRejectedValue(new Error("wallet is locked")), /^wallet is locked$/],
  ])("shows no address after %s", async (_, arrange, message) => {
    arrange();
    render(<TestProviders><ReceivePage /></TestProviders>);
    await waitFor(() => expect(screen.getByTestId("receive-error").textContent).toMatch(message));
    expect(field("bitcoin-address-card")).toBe("No address generated");
  });

  it("asks the service for an address when it keeps the keys", async () => {
    service.on("GET /api/bitcoin/status", { body: { ...STATUS, nonCustodialEnabled: false } });
    service.on("POST /api/bitcoin/receive/address", { body: { address: "bcrt1qissued" } });
    render(<TestProviders><ReceivePage /></TestProviders>);
    await clickWhenEnabled("Generate Address");
    await waitFor(() => expect(field("bitcoin-address-card")).toBe("bcrt1qissued"));
    expect(service.callsTo("POST /api/bitcoin/receive/address")[0]!.body).toEqual({});
    expect(service.callsTo("POST /api/bitcoin/noncustodial/account")).toHaveLength(0);
  });

  it("shows an extended public key being watched, without QR or address request", async () => {
    native.publicInfo.mockResolvedValue({ ...FULL, wallet_kind: "watch_only", watch_only_source: "tpubWatched", watch_only_format: "xpub" });
    render(<TestProviders><ReceivePage /></TestProviders>);
    expect(await screen.findByRole("heading", { name: "Receive Value" })).toBeTruthy();
    expect(screen.getByRole("heading", { name: "Monitored Extended Public Key" })).toBeTruthy();
    expect(field("watch-source-card")).toBe("tpubWatched");
    expect(screen.queryAllByRole("img")).toHaveLength(0);
  });

  it("puts a watched private address in the identity card and refuses to generate", async () => {
    service.on("GET /api/bitcoin/status", { body: { ...STATUS, nonCustodialEnabled: false } });
    native.publicInfo.mockResolvedValue({ ...FULL, wallet_kind: "watch_only", watch_only_source: "velmo1watched", watch_only_format: null });
    render(<TestProviders><ReceivePage /></TestProviders>);
    await waitFor(() => expect(field("private-address-card")).toBe("velmo1watched"));
    await clickWhenEnabled("Generate Address");
    await waitFor(() => expect(screen.getByTestId("receive-error").textContent).toBe("Cannot generate addresses for a watch-only wallet."));
    expect(field("bitcoin-address-card")).toBe("No address generated");
  });
});
