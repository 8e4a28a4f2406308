// @vitest-environment jsdom
import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";

const identity = vi.hoisted(() => ({ current: "wallet-1" as string | null }));
vi.mock("../../session/use-wallet-session-identity", () => ({ useWalletSessionIdentity: () => identity.current }));

const { DashboardPage } = await import("./dashboard-page");
const { eventAmountText, btcNumberText, cardAmount } = await import("./amounts");
const { eventTitle } = await import("../../api/activity-status");

const SUMMARY = {
  availableSats: "150000000",
  btcBalance: 0.5,
  privateBalance: 1.5,
  pendingSats: "2500",
  pendingBalance: 0.000025,
  confirmedDepositSats: "50000000",
  network: "Signet Bitcoin",
  walletName: "w",
  walletId: "wallet-1",
};

const event = (n: number, extra: Record<string, unknown> = {}) => ({
  id: `e-${n}`,
  title: `Event ${n}`,
  status: "completed",
  createdAt: "2026-12-01T10:00:00Z",
  ...extra,
});

describe("overview amounts and titles", () => {
  it.each([
    [{ amountSats: "-2500", direction: "outgoing" }, "-0.00002500 BTC"],
    [{ amountSats: "-2500", direction: "incoming" }, "+0.00002500 BTC"],
    [{ amountSats: "2500" }, "-0.00002500 BTC"],
    [{ amountSats: "0", amount: 1.25, direction: "incoming" }, null],
    [{ amount: -0.5, direction: "incoming" }, "+0.5000 BTC"],
    [{ amount: 0 }, null],
    [{}, null],
  ])("%o shows %s", (fields, text) => {
    expect(eventAmountText(fields)).toBe(text);
  });

  it("writes BTC numbers with 4 to 8 decimals in the en-US format", () => {
    expect([btcNumberText(0.5), btcNumberText("1234.123456789"), btcNumberText(0)]).toEqual(["0.5000", "1,234.12345679", "0.0000"]);
  });

  it.each([
    // the stand-in once sent the Private balance as btcBalance and "0" sats: the sats member wins
    [0.0125, "0", "0.0000"],
    [0.0125, "3400000", "0.0340"],
    [0, "210000000000000", "2,100,000.0000"],
    [0.5, "50000001", "0.50000001"],
    [0.5, "not sats", "0.5000"],
  ])("a card given %s BTC and %s sats shows one amount: %s BTC", (btc, sats, shown) => {
    expect(cardAmount(btc, sats)).toEqual({ btc: shown, sats });
  });

  it("replaces the two service titles in any case, by locale then language then English", () => {
    expect(eventTitle("fr-CA", { title: "EXTERNAL bitcoin SEND" })).toBe("External Bitcoin Send");
    expect(eventTitle("ja", { title: "Regtest deposit" })).toBe("Regtest deposit");
    expect(eventTitle("en-US", { title: "Payment to Bob" })).toBe("Payment to Bob");
  });
});

describe("overview", () => {
  let service: FakeService;
  beforeEach(() => {
    identity.current = "wallet-1";
    service = installFakeService();
    service.on("GET /api/wallet/summary", { body: SUMMARY });
    service.on("GET /api/market/btc-rates", { body: { rates: [{ currency: "USD", rateMinorPerBtc: "6500000" }] } });
    service.on("GET /api/wallet/preferences", { body: {} });
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  it("waits for a signed-in wallet", () => {
    identity.current = null;
    render(<TestProviders><DashboardPage /></TestProviders>);
    expect(screen.getByRole("heading", { name: "Initialising Wallet" })).toBeTruthy();
    expect(service.calls).toHaveLength(0);
  });

  it("shows the three balances and the first five events in the order received", async () => {
    const items = [
      event(1, { id: "balance-route:1", authoritativeStatus: "frozen", transactionType: "external-bitcoin" }),
      event(2, { status: "broadcast", amountSats: "12345", direction: "incoming" }),
      event(3), event(4), event(5), event(6),
    ];
    service.on("GET /api/activity", { body: { items, total: 6, page: 1 } });
    render(<TestProviders><DashboardPage /></TestProviders>);
    const cards = await screen.findAllByTestId("balance-card");
    expect(cards.map((card) => card.textContent)).toEqual([
      "Confirmed Signet Deposits0.5000 BTC50,000,000 sats$32,500.00Confirmed Bitcoin",
      "Velmorant Private1.5000 BTC150,000,000 sats$97,500.00Spendable server ledger",
      expect.stringMatching(/^Pending Network0\.000025 BTC2,500 sats\$1\.63Unconfirmed Signet wallet outputs/),
    ]);
    const rows = await screen.findAllByTestId("activity-row");
    expect(rows.map((row) => row.dataset.eventId)).toEqual(["balance-route:1", "e-2", "e-3", "e-4", "e-5"]);
    expect(within(rows[0]!).getByText("Velmorant Private → Bitcoin")).toBeTruthy();
    expect(within(rows[0]!).getByText("Secured").dataset.tone).toBe("danger");
    expect(within(rows[1]!).getByText("Broadcast").dataset.tone).toBe("pending");
    expect(within(rows[1]!).getByTestId("activity-amount").textContent).toBe("+0.00012345 BTC");
    expect(service.callsTo("GET /api/activity")[0]!.url).toContain("pageSize=25");
  });

  it("shows the connection notice when the summary fails and the empty state for no events", async () => {
    service.on("GET /api/wallet/summary", { status: 500, body: { error: "down" } });
    service.on("GET /api/activity", { body: { items: [], total: 0, page: 1 } });
    render(<TestProviders><DashboardPage /></TestProviders>);
    expect(await screen.findByRole("button", { name: "Reconnect" })).toBeTruthy();
    expect(await screen.findByText("No recent activity")).toBeTruthy();
    expect(screen.queryAllByTestId("balance-card")).toHaveLength(0);
  });
});
