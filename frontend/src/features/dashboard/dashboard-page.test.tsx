// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { LocaleProvider } from "../../i18n";
import { TestProviders } from "../../testing/test-providers";
import { waitUntil } from "../../testing/wait";

const identity = vi.hoisted(() => ({ current: "wallet-1" as string | null }));
vi.mock("../../session/use-wallet-session-identity", () => ({ useWalletSessionIdentity: () => identity.current }));

const { DashboardPage } = await import("./dashboard-page");
const { eventAmountText, btcNumberText, cardAmount, overviewFractionDigits } = await import("./amounts");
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

  it.each<[string, { btc: number; sats: string }[], Record<string, unknown>[], number, string[]]>([
    ["cards alone", [{ btc: 0.02, sats: "2000000" }, { btc: 0.049995, sats: "4999500" }, { btc: 0.5, sats: "50000000" }], [], 6, ["0.020000", "0.049995", "0.500000"]],
    ["round cards", [{ btc: 0.5, sats: "50000000" }, { btc: 1.5, sats: "150000000" }], [], 4, ["0.5000", "1.5000"]],
    ["an exact event", [{ btc: 0.5, sats: "50000000" }], [{ amountSats: "-2500" }], 8, ["0.50000000"]],
    ["an event without amount", [{ btc: 0.5, sats: "50000000" }], [{ amountSats: "0" }, {}], 4, ["0.5000"]],
    ["a BTC-only event", [{ btc: 0.5, sats: "50000000" }], [{ amount: 0.00012 }], 5, ["0.50000"]],
  ])("%s: every BTC figure of the overview has %i decimals", (_case, cards, events, digits, shown) => {
    expect(overviewFractionDigits(cards, events)).toBe(digits);
    expect(cards.map((card) => cardAmount(card.btc, card.sats, digits).btc)).toEqual(shown);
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
    const rows = await screen.findAllByTestId("activity-row");
    // one precision for every BTC figure on the screen: the events' exact amounts have eight decimals
    const cards = await screen.findAllByTestId("balance-card");
    expect(cards.map((card) => card.textContent)).toEqual([
      "Confirmed Signet Deposits0.50000000 BTC50,000,000 sats$32,500.00Confirmed Bitcoin",
      "Velmorant Private1.50000000 BTC150,000,000 sats$97,500.00Spendable server ledger",
      expect.stringMatching(/^Pending Network0\.00002500 BTC2,500 sats\$1\.63Unconfirmed Signet wallet outputs/),
    ]);
    expect(rows.map((row) => row.dataset.eventId)).toEqual(["balance-route:1", "e-2", "e-3", "e-4", "e-5"]);
    expect(within(rows[0]!).getByText("Velmorant Private → Bitcoin")).toBeTruthy();
    expect(within(rows[0]!).getByText("Frozen").dataset.tone).toBe("danger");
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

  it("hides the balances of an earlier answer when a refresh of the summary fails", async () => {
    service.on("GET /api/activity", { body: { items: [], total: 0, page: 1 } });
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    render(
      <QueryClientProvider client={client}>
        <LocaleProvider>
          <DashboardPage />
        </LocaleProvider>
      </QueryClientProvider>,
    );
    expect(await screen.findAllByTestId("balance-card")).toHaveLength(3);
    service.on("GET /api/wallet/summary", { status: 503, body: { error: "down" } });
    await act(() => client.refetchQueries());
    expect(await screen.findByRole("button", { name: "Reconnect" })).toBeTruthy();
    expect(screen.queryAllByTestId("balance-card")).toHaveLength(0);
  });
});

describe("overview refresh", () => {
  let service: FakeService;
  beforeEach(() => {
    identity.current = "wallet-1";
    service = installFakeService();
    service.on("GET /api/wallet/summary", { body: SUMMARY });
    service.on("GET /api/market/btc-rates", { body: { rates: [{ currency: "USD", rateMinorPerBtc: "6500000" }] } });
    service.on("GET /api/wallet/preferences", { body: {} });
    service.on("GET /api/activity", { body: { items: [], total: 0, page: 1 } });
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("asks for the activity again after its refresh period and shows a new event without a reload", async () => {
    const { DASHBOARD_REFETCH_MS } = await import("./dashboard-page");
    render(<TestProviders><DashboardPage /></TestProviders>);
    await waitUntil(async () => {
      await vi.advanceTimersByTimeAsync(0);
      expect(screen.getByText("No recent activity")).toBeTruthy();
    });
    // the refresh that follows the first list, found to the millisecond, starts the period measured here
    const first = service.callsTo("GET /api/activity").length;
    for (let waited = 0; waited < DASHBOARD_REFETCH_MS && service.callsTo("GET /api/activity").length === first; waited += 1) {
      await vi.advanceTimersByTimeAsync(1);
    }
    const asked = service.callsTo("GET /api/activity").length;
    expect(asked).toBe(first + 1);
    service.on("GET /api/activity", { body: { items: [event(7)], total: 1, page: 1 } });
    await vi.advanceTimersByTimeAsync(DASHBOARD_REFETCH_MS - 1);
    expect(service.callsTo("GET /api/activity")).toHaveLength(asked);
    await vi.advanceTimersByTimeAsync(1);
    expect(service.callsTo("GET /api/activity")).toHaveLength(asked + 1);
    await waitUntil(async () => {
      await vi.advanceTimersByTimeAsync(0);
      expect(screen.getAllByTestId("activity-row").map((row) => row.dataset.eventId)).toEqual(["e-7"]);
    });
    expect(DASHBOARD_REFETCH_MS).toBe(5_000);
  });
});
