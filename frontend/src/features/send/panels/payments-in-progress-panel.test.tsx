// @vitest-environment jsdom
// The payments-in-progress panel across a wallet change: a run still in flight for the previous
// wallet neither delays the new wallet's first run nor sets its rows.
import { act, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../../testing/fake-service";
import { TestProviders } from "../../../testing/test-providers";
import { appendHistory } from "../pending/payment-records";

const A = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const B = "1c9f6d2f-5d2b-4c8f-8f1f-7e3b2d4c5f60";
const ID_A = "11111111-2222-4333-8444-555555555555";
const ID_B = "66666666-7777-4888-9999-000000000000";
const wallet = vi.hoisted(() => ({ current: "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f" as string | null }));
vi.mock("../../../session/use-wallet-session-identity", () => ({ useWalletSessionIdentity: () => wallet.current }));
vi.mock("../../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  readWithDesktopSession: (request: (session: unknown) => Promise<unknown>) =>
    request({ accessToken: "token-1", walletId: wallet.current, deviceId: "d-1", mfaComplete: true, local: {} }),
}));

const { PaymentsInProgressPanel } = await import("./payments-in-progress-panel");

let service: FakeService;
beforeEach(() => {
  localStorage.clear();
  wallet.current = A;
  service = installFakeService();
});
afterEach(() => vi.unstubAllGlobals());

const rows = () => screen.queryAllByTestId("payment-in-progress-row").map((row) => row.textContent ?? "");

describe("payments in progress across a wallet change", () => {
  it("drops the previous wallet's late result and runs the new wallet's check at once", async () => {
    appendHistory({ walletId: A, kind: "private", operationId: ID_A });
    appendHistory({ walletId: B, kind: "private", operationId: ID_B });
    let answerA: (() => void) | undefined;
    service.on(`GET /api/transfers/${ID_A}/status`, () => new Promise((resolve) => {
      answerA = () => resolve({ body: { paymentIntentId: ID_A, status: "queued" } });
    }));
    service.on(`GET /api/transfers/${ID_B}/status`, { body: { paymentIntentId: ID_B, status: "queued" } });
    const view = render(<TestProviders><PaymentsInProgressPanel /></TestProviders>);
    await waitFor(() => expect(answerA).toBeDefined());

    wallet.current = B;
    view.rerender(<TestProviders><PaymentsInProgressPanel /></TestProviders>);
    await waitFor(() => expect(service.callsTo(`GET /api/transfers/${ID_B}/status`)).toHaveLength(1));
    const toggle = await screen.findByRole("button", { expanded: false });
    act(() => toggle.click());
    await waitFor(() => expect(rows()).toHaveLength(1));
    answerA!();
    await waitFor(() => expect(service.fetch.mock.settledResults).toHaveLength(service.fetch.mock.calls.length));
    for (let flush = 0; flush < 5; flush += 1) await act(async () => {});
    expect(rows()).toHaveLength(1);
    expect(rows()[0]).toContain(ID_B);
    expect(rows()[0]).not.toContain(ID_A);
  });
});

describe("payments in progress rows", () => {
  it("show the amount and recipient the service's record carries, and only the reference when it carries none", async () => {
    appendHistory({ walletId: A, kind: "private", operationId: ID_A });
    appendHistory({ walletId: A, kind: "private", operationId: ID_B });
    service.on(`GET /api/transfers/${ID_A}/status`, {
      body: { paymentIntentId: ID_A, status: "queued", amountSats: "125000", recipient: "velmo1qqx350x9l1i" },
    });
    service.on(`GET /api/transfers/${ID_B}/status`, { body: { paymentIntentId: ID_B, status: "queued" } });
    render(<TestProviders><PaymentsInProgressPanel /></TestProviders>);
    const toggle = await screen.findByRole("button", { expanded: false });
    act(() => toggle.click());
    await waitFor(() => expect(rows()).toHaveLength(2));
    expect(screen.getAllByTestId("payment-in-progress-amount").map((node) => node.textContent)).toEqual(["0.00125000 BTC"]);
    const recipient = screen.getByTestId("payment-in-progress-recipient");
    expect(recipient.textContent).toBe("velmo1qqx350x9l1i");
    expect(recipient.getAttribute("dir")).toBe("ltr");
    expect(rows()[1]).toContain(ID_B);
    expect(rows()[1]).not.toContain("BTC");
  });
});
