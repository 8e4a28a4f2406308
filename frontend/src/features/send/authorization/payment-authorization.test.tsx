// @vitest-environment jsdom
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../../testing/fake-service";
import { TestProviders } from "../../../testing/test-providers";

const native = vi.hoisted(() => ({
  status: vi.fn(),
  onSecurityChange: vi.fn(async () => () => {}),
  authorizeSend: vi.fn(),
  signAuthorizedTransaction: vi.fn(),
  signAuthorizedApprovedBitcoin: vi.fn(),
  signAuthorizedCanonicalAuthorization: vi.fn(),
}));
const SESSION = vi.hoisted(() => ({ accessToken: "token-1", walletId: "w-1", deviceId: "d-1", mfaComplete: true, local: { wallet_id: "l-1" } }));
vi.mock("../../../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../../../native-bridge/desktop", () => ({ isNativeDesktop: () => true, isDesktopShell: () => true }));
vi.mock("../../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => SESSION,
  readWithDesktopSession: async <T,>(read: (session: unknown) => Promise<T>) => read(SESSION),
  getWalletSessionIdentitySnapshot: () => "w-1",
  subscribeDesktopSession: () => () => {},
}));

const { PaymentAuthorization } = await import("./payment-authorization");
const { SendPaymentProvider, useSendPayment } = await import("../pending/send-payment-context");

const TXID = "ab".repeat(32);
const FIGURES = { amountSats: "150000", serviceFeeSats: "0", minerFeeSats: "282", totalDeductedSats: "150282", feePercent: 0, recipient: "bcrt1qrecipient" };
const CONTEXT = {
  kind: "bitcoinClient" as const,
  session: SESSION as never,
  approval: { approvalId: "ap-1", envelope: { payloadBase64: "cGF5bG9hZA", signatureBase64: "c2ln" }, psbt: "cHNidA==" },
  answer: { challengeId: "ch-1", binding: { kind: "noncustodial" }, bindingHash: "h" },
};

let service: FakeService;
beforeEach(() => {
  localStorage.clear();
  service = installFakeService();
  service.on("GET /api/auth/totp/status", { body: { enabled: false } });
  service.on("POST /api/bitcoin/send-authorization", { body: { authorizationId: "auth-1", authorization: "token-of-auth-1" } });
  service.on("POST /api/bitcoin/send-authorization/auth-1/cancel", { body: {} });
  service.on("GET /api/bitcoin/noncustodial/approvals/ap-1", { body: { approvalId: "ap-1", state: "BROADCAST", txid: TXID } });
  native.authorizeSend.mockResolvedValue("capability-1");
  native.signAuthorizedApprovedBitcoin.mockResolvedValue("signed-psbt");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

function Receipt() {
  const { successReceipt } = useSendPayment();
  return <output data-testid="receipt">{successReceipt === null ? "" : JSON.stringify(successReceipt)}</output>;
}

function renderLockedAtSubmission(onSubmitted: () => void) {
  // the wallet is found locked when the submission starts: nothing may be sent any more
  native.status.mockResolvedValue({ state: "LOCKED" });
  render(
    <TestProviders>
      <SendPaymentProvider recoveryOnly={false} isNormalAccessCurrent={() => true}>
        <PaymentAuthorization context={CONTEXT} figures={FIGURES} open onOpenChange={() => {}} onDiscard={() => {}} onSubmitted={onSubmitted} />
        <Receipt />
      </SendPaymentProvider>
    </TestProviders>,
  );
}

async function confirm() {
  await waitFor(() => expect((screen.getByTestId("vault-authorize") as HTMLButtonElement).disabled).toBe(false));
  fireEvent.change(screen.getByTestId("vault-password"), { target: { value: "password" } });
  fireEvent.submit(screen.getByTestId("vault-password").closest("form")!);
}

describe("a signed client payment whose submission stopped before its pending record", () => {
  it("ends on its receipt when the service already reports the approval broadcast, submitting nothing", async () => {
    const onSubmitted = vi.fn();
    renderLockedAtSubmission(onSubmitted);
    await confirm();
    await waitFor(() => expect(screen.getByTestId("receipt").textContent).not.toBe(""));
    expect(JSON.parse(screen.getByTestId("receipt").textContent!)).toEqual({
      direction: "MAINNET_TO_MAINNET", amountSats: "150000", recipient: "bcrt1qrecipient", serviceFeeSats: "0", networkFeeSats: "282",
      totalDebitSats: "150282", feePercent: 0, status: "BROADCAST", reference: "ap-1", txid: TXID,
    });
    expect(service.callsTo("POST /api/bitcoin/noncustodial/submit")).toEqual([]);
    expect(localStorage.getItem("velmorant.pending-send.v1.w-1")).toBeNull();
    expect(onSubmitted).toHaveBeenCalledWith(expect.objectContaining({ kind: "receipt" }));
  });

  it("cancels its authorization and shows no receipt while the approval is not broadcast", async () => {
    service.on("GET /api/bitcoin/noncustodial/approvals/ap-1", { body: { approvalId: "ap-1", state: "SIGNED" } });
    const onSubmitted = vi.fn();
    renderLockedAtSubmission(onSubmitted);
    await confirm();
    await waitFor(() => expect(service.callsTo("POST /api/bitcoin/send-authorization/auth-1/cancel")).toHaveLength(1));
    await waitFor(() => expect(service.callsTo("GET /api/bitcoin/noncustodial/approvals/ap-1")).toHaveLength(1));
    expect(screen.getByTestId("receipt").textContent).toBe("");
    expect(service.callsTo("POST /api/bitcoin/noncustodial/submit")).toEqual([]);
    expect(onSubmitted).not.toHaveBeenCalled();
  });
});
