// @vitest-environment jsdom
// The monitors mounted in the real payment provider, against the fake service: what the Send page
// shows after their runs, and what the page leaves in the payment records.
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../../../testing/fake-service";
import { TestProviders } from "../../../../testing/test-providers";
import { appendHistory, HISTORY_PREFIX, readPending, writePending } from "../payment-records";
import type { PaymentIdentity } from "../payment-identity";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const SESSION = { accessToken: "token-1", walletId: W, deviceId: "d-1", mfaComplete: true, local: {} };
const native = vi.hoisted(() => ({ status: vi.fn() }));
vi.mock("../../../../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../../../../native-bridge/desktop", () => ({ isNativeDesktop: () => true, isDesktopShell: () => true }));
vi.mock("../../../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => SESSION,
  readWithDesktopSession: (request: (session: typeof SESSION) => Promise<unknown>) => request(SESSION),
  getWalletSessionIdentitySnapshot: () => W,
  subscribeDesktopSession: () => () => {},
}));

const { SendPaymentProvider, useSendPayment } = await import("../send-payment-context");
const { EXISTING_PAYMENT_PENDING, ROUTE_MONITOR_MS } = await import("./route-monitor");
const { PRESENTATION_MONITOR_MS } = await import("./presentation-monitor");

const ID = "11111111-2222-4333-8444-555555555555";
const ROUTE: PaymentIdentity = { walletId: W, kind: "balanceRoute", operationId: ID };
const CLIENT: PaymentIdentity = { walletId: W, kind: "bitcoinClient", operationId: ID };
const route = (state: string) => ({
  id: ID, direction: "MAINNET_TO_PRIVATE", state, network: "regtest", destination: "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4",
  amountSats: "50000", serviceFeeSats: "500", minerFeeSats: "1200", totalDebitSats: "51700", fundingTxid: "ef".repeat(32),
});

function presentation(identity: PaymentIdentity, direction: string, state: string, ageMs: number) {
  const now = Date.now();
  const external = direction !== "MAINNET_TO_PRIVATE";
  const aged = external && ageMs >= 10_800_000;
  return {
    version: 1, walletId: W, kind: identity.kind, operationId: identity.operationId, state, direction, financialStateChanged: false,
    statusCheckIntervalSeconds: 120, createdAt: new Date(now - ageMs).toISOString(), serverNow: new Date(now).toISOString(), external,
    completed: false, showOnSend: !aged, externalSendDeadline: external ? new Date(now - ageMs + 10_800_000).toISOString() : null,
    reason: aged ? "EXTERNAL_THREE_HOURS" : "PENDING",
  };
}

function Probe() {
  const p = useSendPayment();
  return (
    <div>
      <p data-testid="foreground">{p.foreground?.operationId ?? "none"}</p>
      <p data-testid="status">{p.statusText}</p>
      <p data-testid="route-state">{String(p.routeRecord?.state ?? "none")}</p>
      <p data-testid="loading">{String(p.loading)}</p>
      <p data-testid="receipt">{p.successReceipt === null ? "none" : `${p.successReceipt.amountSats} ${p.successReceipt.status}`}</p>
    </div>
  );
}

function renderProvider() {
  return render(
    <TestProviders>
      <SendPaymentProvider recoveryOnly={false} isNormalAccessCurrent={() => true}>
        <Probe />
      </SendPaymentProvider>
    </TestProviders>,
  );
}

let service: FakeService;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
  localStorage.clear();
  window.history.replaceState(null, "", "/send");
  service = installFakeService();
  native.status.mockResolvedValue({ state: "UNLOCKED" });
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("send monitors in the payment provider", () => {
  it("finds the wallet's active route, makes it the pending payment, and follows it every 5 seconds", async () => {
    service.on("GET /api/balance-routing/active", { body: route("FUNDING_BROADCAST") });
    service.on("GET /api/payments/presentation/balanceRoute/" + ID, { body: presentation(ROUTE, "MAINNET_TO_PRIVATE", "FUNDING_BROADCAST", 60_000) });
    service.on("GET /api/balance-routing/" + ID, { body: route("FUNDING_CONFIRMING") });
    renderProvider();
    await waitFor(() => expect(screen.getByTestId("status").textContent).toBe(EXISTING_PAYMENT_PENDING));
    expect(screen.getByTestId("foreground").textContent).toBe(ID);
    expect(readPending(W)).toEqual(ROUTE);
    expect(service.callsTo("GET /api/balance-routing/active")[0]!.url).toContain("direction=JOINT_FUNDING");

    await act(() => vi.advanceTimersByTimeAsync(ROUTE_MONITOR_MS));
    await waitFor(() => expect(screen.getByTestId("route-state").textContent).toBe("FUNDING_CONFIRMING"));
    expect(screen.getByTestId("status").textContent).toBe("");
  });

  it("moves the shown pending route to the history when the page goes away", async () => {
    writePending(ROUTE);
    service.on("GET /api/balance-routing/" + ID, { body: route("FUNDING_BROADCAST") });
    const view = renderProvider();
    await waitFor(() => expect(screen.getByTestId("route-state").textContent).toBe("FUNDING_BROADCAST"));
    view.unmount();
    expect(readPending(W)).toBeNull();
    expect(JSON.parse(localStorage.getItem(HISTORY_PREFIX + W)!)).toEqual([ROUTE]);
  });

  it("lets an external client-signed payment past three hours leave the Send page through the presentation monitor", async () => {
    writePending(CLIENT);
    service.on("GET /api/bitcoin/noncustodial/approvals/" + ID, { body: { approvalId: ID, state: "BROADCASTING", txid: null } });
    let age = 2 * 3_600_000;
    service.on("GET /api/payments/presentation/bitcoinClient/" + ID, () => ({ body: presentation(CLIENT, "MAINNET_TO_MAINNET", "BROADCASTING", age) }));
    renderProvider();
    await waitFor(() => expect(service.callsTo("GET /api/payments/presentation/bitcoinClient/" + ID)).toHaveLength(1));
    await waitFor(() => expect(screen.getByTestId("loading").textContent).toBe("false"));
    expect(screen.getByTestId("foreground").textContent).toBe(ID);
    expect(service.callsTo("GET /api/bitcoin/noncustodial/approvals/" + ID)).toHaveLength(1);

    age = 3 * 3_600_000 + 1_000;
    await act(() => vi.advanceTimersByTimeAsync(PRESENTATION_MONITOR_MS));
    await waitFor(() => expect(screen.getByTestId("foreground").textContent).toBe("none"));
    expect(readPending(W)).toBeNull();
    expect(JSON.parse(localStorage.getItem(HISTORY_PREFIX + W)!)).toEqual([CLIENT]);
    expect(service.callsTo("GET /api/payments/presentation/bitcoinClient/" + ID)[0]!.url).toBe(`/api/payments/presentation/bitcoinClient/${ID}`);
  });

  it("shows the receipt of a client-signed original reopened from Activity, and lets it go to the history when the page goes away", async () => {
    appendHistory(CLIENT);
    window.history.replaceState(null, "", `/send?payment=${ID}&kind=bitcoinClient`);
    const entry = {
      approvalId: ID, walletId: W, state: "BROADCAST", txid: "ab".repeat(32), network: "regtest", recipient: "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080",
      recipientAmountSats: "40000", serviceFeeSats: "0", minerFeeSats: "700", totalDebitSats: "40700",
    };
    service.on("GET /api/bitcoin/noncustodial/approvals/" + ID, { body: entry });
    service.on("GET /api/bitcoin/noncustodial/approvals", { body: [entry] });
    service.on("GET /api/payments/presentation/bitcoinClient/" + ID, { body: presentation(CLIENT, "MAINNET_TO_MAINNET", "BROADCAST", 60_000) });
    const view = renderProvider();
    await waitFor(() => expect(screen.getByTestId("receipt").textContent).toBe("40000 BROADCAST"));
    expect(screen.getByTestId("loading").textContent).toBe("false");
    expect(readPending(W)).toEqual(CLIENT);

    await act(() => vi.advanceTimersByTimeAsync(5_000));
    await waitFor(() => expect(service.callsTo("GET /api/bitcoin/noncustodial/approvals")).toHaveLength(2));
    view.unmount();
    expect(readPending(W)).toBeNull();
    expect(JSON.parse(localStorage.getItem(HISTORY_PREFIX + W)!)).toEqual([CLIENT]);
  });
});
