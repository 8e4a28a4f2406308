// @vitest-environment jsdom
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";

type SecurityHandler = (event: string) => void;
const native = vi.hoisted(() => ({
  publicInfo: vi.fn(),
  publicBitcoinAccount: vi.fn(),
  status: vi.fn(),
  onSecurityChange: vi.fn(),
  authorizeSend: vi.fn(),
  signAuthorizedTransaction: vi.fn(),
  signAuthorizedApprovedBitcoin: vi.fn(),
  signAuthorizedCanonicalAuthorization: vi.fn(),
}));
vi.mock("../../native-bridge/native-wallet", () => ({ nativeWallet: native }));
vi.mock("../../native-bridge/desktop", () => ({ isNativeDesktop: () => true, isDesktopShell: () => true }));
vi.mock("../../session/desktop-session", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  getDesktopSession: async () => ({ accessToken: "token-1", walletId: "w-1", deviceId: "d-1", mfaComplete: true, local: { wallet_id: "l-1" } }),
  readWithDesktopSession: async <T,>(read: (session: unknown) => Promise<T>) =>
    read({ accessToken: "token-1", walletId: "w-1", deviceId: "d-1", mfaComplete: true, local: { wallet_id: "l-1" } }),
  getWalletSessionIdentitySnapshot: () => "w-1",
  subscribeDesktopSession: () => () => {},
}));

const { SendPage } = await import("./send-page");
const { FEE_POLICY_REFRESH_MS } = await import("./fee-policy-age");

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const PASSWORD = "correct horse battery staple";
const PENDING_KEY = "velmorant.pending-send.v1.w-1";
const STATUS = {
  available: true, configuredNetwork: "regtest", chain: "regtest", chainCurrent: true, verificationProgress: 1,
  nonCustodialEnabled: true, nonCustodialSendEnabled: true, nonCustodialReceiveEnabled: true, nonCustodialWatchWalletReady: true,
};
const TIERS = [{ id: "economy", enabled: true, order: 1, feeBps: 50, completionDelaySeconds: 259200 }];
const QUOTE = {
  direction: "PRIVATE_TO_PRIVATE", network: "regtest", destination: PRIVATE, tierId: "economy", policyVersion: "3",
  amountSats: "100000", serviceFeeSats: "500", minerFeeSats: "0", totalRequiredSats: "100500", privateAvailableSats: "500000",
  confirmedClientSats: "0", combinedAvailableSats: "500000", privateContributionSats: "100500", mainnetContributionSats: "0",
  fundingFeeMaxSats: "0", sufficient: true, requiresRouting: false, signerAvailable: true, feeBps: 50, serviceFeeCapSats: "19231",
  privateFeeBasisSats: "100000", mainnetRecipientSats: "0", jointFundingVersion: 1,
};
const PREVIEW = {
  transferType: "private", amount: 0.001, amountSats: "100000", recipientAmount: 0.001, feeBps: 50, feePercent: 0.5,
  serviceFee: 0.000005, serviceFeeSats: "500", minerFee: 0, minerFeeSats: "0", totalDeducted: 0.001005, totalDeductedSats: "100500",
  estimatedWindow: "up to 3 days", tierName: "Economy", selectedTierId: "economy", completionDelaySeconds: 259200,
  timingText: "Velmorant Private settlement", internalFeeEnabled: true, feeRateGbpMinorPerBtc: "5200000",
  feeExemptionRevision: "1", feeExempt: false, feePolicyVersion: "3",
};
const BINDING = {
  kind: "private", recipient: PRIVATE, amountSats: "100000", feeBps: 50, policyVersion: "3", serviceFeeSats: "500",
  totalDebitSats: "100500", feeExemptionRevision: "1", feeExempt: false,
};

let service: FakeService;
let securityHandlers: SecurityHandler[];
let pendingWhenSubmitted: string | null | undefined;

beforeEach(() => {
  localStorage.clear();
  securityHandlers = [];
  pendingWhenSubmitted = undefined;
  service = installFakeService();
  service.on("GET /api/bitcoin/status", { body: STATUS });
  service.on("GET /api/fee-policy", { body: { version: "3", internalFeeEnabled: true, tiers: TIERS, serviceFeeCapGbpMinor: "1000" } });
  service.on("GET /api/wallet/summary", { body: { availableSats: "500000", btcBalance: "0.005", privateBalance: "0.005", pendingSats: "0", pendingBalance: "0", confirmedDepositSats: "0", network: "regtest", walletName: "W", walletId: "w-1" } });
  service.on("GET /api/bitcoin/balance", { body: { availableSats: "0" } });
  service.on("GET /api/market/btc-rates", { body: { rates: [] } });
  service.on("GET /api/wallet/preferences", { body: {} });
  service.on("POST /api/balance-routing/preview", { body: QUOTE });
  service.on("POST /api/transfers/preview", { body: PREVIEW });
  service.on("POST /api/bitcoin/send-authorization/preview", { body: { challengeId: "ch-1", binding: BINDING, bindingHash: "h" } });
  service.on("GET /api/auth/totp/status", { body: { enabled: false } });
  service.on("POST /api/bitcoin/send-authorization", { body: { authorizationId: "auth-1", authorization: "token-of-auth-1" } });
  service.on("POST /api/bitcoin/send-authorization/ch-1/cancel", { body: {} });
  service.on("POST /api/bitcoin/send-authorization/auth-1/cancel", { body: {} });
  service.on("POST /api/transfers", (call) => {
    pendingWhenSubmitted = localStorage.getItem(PENDING_KEY);
    const id = (call.body as { intent: { paymentIntentId: string } }).intent.paymentIntentId;
    service.on(`GET /api/transfers/${id}/status`, { body: { paymentIntentId: id, walletId: "w-1", status: "queued" } });
    return { body: { paymentIntentId: id, status: "queued" } };
  });
  native.publicInfo.mockResolvedValue({ wallet_kind: "full" });
  native.status.mockResolvedValue({ state: "UNLOCKED" });
  native.onSecurityChange.mockImplementation(async (handler: SecurityHandler) => {
    securityHandlers.push(handler);
    return () => {};
  });
  native.authorizeSend.mockResolvedValue("capability-1");
  native.signAuthorizedTransaction.mockResolvedValue("signature-1");
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.clearAllMocks();
});

function renderPage() {
  return render(
    <TestProviders>
      <SendPage normalAccess permissionKey={1} isNormalAccessCurrent={() => true} />
    </TestProviders>,
  );
}

const field = (id: string) => screen.getByTestId(id) as HTMLInputElement;

/** Compose, preview and open the vault dialog. */
async function openDialog() {
  await waitFor(() => expect(screen.getByTestId("fee-summary").textContent).toContain("Economy"));
  fireEvent.change(field("recipient"), { target: { value: PRIVATE } });
  fireEvent.change(field("amount"), { target: { value: "0.001" } });
  await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("ready"));
  fireEvent.click(screen.getByTestId("submit-preview"));
  fireEvent.click(await screen.findByTestId("authorise-sign"));
  return screen.findByTestId("vault-authorization-dialog");
}

async function confirm(password: string) {
  await waitFor(() => expect((screen.getByTestId("vault-authorize") as HTMLButtonElement).disabled).toBe(false));
  fireEvent.change(field("vault-password"), { target: { value: password } });
  fireEvent.submit(field("vault-password").closest("form")!);
}

describe("a payment sent from the send page", () => {
  it("is submitted once behind its pending record, shows its receipt and leaves a fresh form", async () => {
    renderPage();
    const dialog = await openDialog();
    expect(dialog.dataset.kind).toBe("private");
    await confirm(PASSWORD);
    await screen.findByTestId("payment-loading-card");
    const receipt = await screen.findByTestId("transfer-receipt");

    const [transfer] = service.callsTo("POST /api/transfers");
    const intent = (transfer!.body as { intent: { paymentIntentId: string } }).intent;
    expect(service.callsTo("POST /api/transfers")).toHaveLength(1);
    expect(pendingWhenSubmitted).toBe(JSON.stringify({ walletId: "w-1", kind: "private", operationId: intent.paymentIntentId }));
    expect(transfer!.body).toEqual({ intent, signature: "signature-1", authorization: "token-of-auth-1" });
    expect(native.authorizeSend).toHaveBeenCalledWith(JSON.stringify(BINDING), PASSWORD);
    expect(native.signAuthorizedTransaction).toHaveBeenCalledWith(intent, JSON.stringify(BINDING), "capability-1", "token-of-auth-1");
    // the used authorization is not cancelled; the password went nowhere but the native call
    expect(service.calls.filter((call) => call.path.endsWith("/cancel"))).toEqual([]);
    expect(JSON.stringify(service.calls.map((call) => call.body))).not.toContain(PASSWORD);
    expect(JSON.stringify({ ...localStorage })).not.toContain(PASSWORD);
    expect(localStorage.getItem(PENDING_KEY)).toBeNull();
    expect(JSON.parse(localStorage.getItem("velmorant.payment-history.v1.w-1")!)).toEqual([{ walletId: "w-1", kind: "private", operationId: intent.paymentIntentId }]);
    expect(screen.getByTestId("receipt-heading").textContent).toBe("Private transfer sent");
    expect(receipt.textContent).toContain("100,500 sats");

    fireEvent.click(screen.getByTestId("receipt-another-payment"));
    await waitFor(() => expect(screen.getByTestId("compose-form")).toBeTruthy());
    expect(field("recipient").value).toBe("");
    expect(field("amount").value).toBe("");
  });

  it("keeps the typed payment and its identity through a refused password and a lock", async () => {
    renderPage();
    native.authorizeSend.mockRejectedValueOnce(new Error("vault authentication failed"));
    await openDialog();
    await confirm("wrong");
    await waitFor(() => expect(screen.getByTestId("vault-authorization-error").textContent).toBe("Incorrect vault password."));
    expect(field("vault-password").value).toBe("");

    // a lock closes the dialog and drops the staged authorization at the service
    securityHandlers.forEach((handler) => handler("locked"));
    await waitFor(() => expect(screen.queryByTestId("vault-authorization-dialog")).toBeNull());
    await waitFor(() => expect(service.callsTo("POST /api/bitcoin/send-authorization/ch-1/cancel").length).toBeGreaterThan(0));
    expect(service.callsTo("POST /api/transfers")).toEqual([]);
    expect(localStorage.getItem(PENDING_KEY)).toBeNull();

    // the same screen: authorising again carries the same payment identity
    fireEvent.click(screen.getByTestId("authorise-sign"));
    await screen.findByTestId("vault-authorization-dialog");
    // the first review, the same intent staged again after the refused password, and this one
    const intents = service.callsTo("POST /api/bitcoin/send-authorization/preview").map((call) => (call.body as { intent: { paymentIntentId: string } }).intent);
    expect(intents).toHaveLength(3);
    expect(intents[1]).toEqual(intents[0]);
    expect(intents[2]!.paymentIntentId).toBe(intents[0]!.paymentIntentId);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(screen.queryByTestId("vault-authorization-dialog")).toBeNull());

    fireEvent.click(screen.getByTestId("preview-back"));
    await waitFor(() => expect(screen.getByTestId("compose-form")).toBeTruthy());
    expect(field("recipient").value).toBe(PRIVATE);
    expect(field("amount").value).toBe("0.001");
  });
  it.each([
    ["a wrong password", "vault authentication failed", "Incorrect vault password."],
    ["a wrong authenticator code", "authenticator factor rejected", "Invalid authenticator code."],
  ])("after %s, the right one in the same dialog sends the same payment once", async (_case, failure, shown) => {
    let challenge = 0;
    service.on("POST /api/bitcoin/send-authorization/preview", () => ({ body: { challengeId: `ch-${++challenge}`, binding: { ...BINDING, expiresAt: `t-${challenge}` }, bindingHash: "h" } }));
    service.on("POST /api/bitcoin/send-authorization/ch-2/cancel", { body: {} });
    if (failure === "vault authentication failed") native.authorizeSend.mockRejectedValueOnce(failure);
    else {
      let refused = false;
      service.on("POST /api/bitcoin/send-authorization", () => {
        if (refused) return { body: { authorizationId: "auth-1", authorization: "token-of-auth-1" } };
        refused = true;
        return { status: 403, body: { error: failure } };
      });
    }
    renderPage();
    await openDialog();
    await confirm("typo");
    expect((await screen.findByTestId("vault-authorization-error")).textContent).toBe(shown);
    // the refused try's challenge is cancelled and a new one staged for the same intent
    await waitFor(() => expect(service.callsTo("POST /api/bitcoin/send-authorization/preview")).toHaveLength(2));
    const [first, second] = service.callsTo("POST /api/bitcoin/send-authorization/preview").map((call) => call.body);
    expect(second).toEqual(first);
    await waitFor(() => expect(service.callsTo("POST /api/bitcoin/send-authorization/ch-1/cancel").length).toBeGreaterThan(0));

    await confirm(PASSWORD);
    await screen.findByTestId("transfer-receipt");
    const authorizations = service.callsTo("POST /api/bitcoin/send-authorization");
    expect(authorizations.at(-1)!.body).toMatchObject({ kind: "PRIVATE", challengeId: "ch-2" });
    expect(service.callsTo("POST /api/transfers")).toHaveLength(1);
    expect(service.callsTo("POST /api/bitcoin/send-authorization/ch-2/cancel")).toEqual([]);
  });

  it("says at the field what is wrong once it is left, and keeps the amount to what it can read", async () => {
    renderPage();
    await waitFor(() => expect(screen.getByTestId("fee-summary").textContent).toContain("Economy"));
    // a Private address with a broken checksum, and text that is no address at all
    for (const typed of [`${PRIVATE.slice(0, -1)}q`, "not-an-address"]) {
      // from a field without a message (a message shown stays until the text is checked again)
      fireEvent.change(field("recipient"), { target: { value: PRIVATE } });
      fireEvent.blur(field("recipient"));
      await waitFor(() => expect(screen.queryByTestId("recipient-error")).toBeNull());
      fireEvent.change(field("recipient"), { target: { value: typed } });
      expect(screen.queryByTestId("recipient-error")).toBeNull();
      fireEvent.blur(field("recipient"));
      expect((await screen.findByTestId("recipient-error")).textContent).toBe("Internal Velmorant address is not valid. Check the address and try again.");
    }
    fireEvent.change(field("recipient"), { target: { value: PRIVATE } });
    fireEvent.blur(field("recipient"));
    await waitFor(() => expect(screen.queryByTestId("recipient-error")).toBeNull());

    fireEvent.change(field("amount"), { target: { value: "abc" } });
    expect(field("amount").value).toBe("");
    fireEvent.change(field("amount"), { target: { value: "0,001" } });
    expect(field("amount").value).toBe("0.001");
    fireEvent.change(field("amount"), { target: { value: "0.001abc" } });
    expect(field("amount").value).toBe("0.001");
    fireEvent.change(field("amount"), { target: { value: "0.000000001" } });
    fireEvent.blur(field("amount"));
    expect((await screen.findByTestId("amount-error")).textContent).toBe("Enter an amount greater than zero.");
    // a huge paste is cut to the field's bound at once
    fireEvent.change(field("recipient"), { target: { value: "x".repeat(2_000_000) } });
    expect(field("recipient").value).toHaveLength(256);
  });

  it("stops a signing that a lock overtook: nothing is submitted and the staged authorization is cancelled", async () => {
    let capability: (value: string) => void = () => {};
    native.authorizeSend.mockImplementationOnce(() => new Promise<string>((resolve) => (capability = resolve)));
    renderPage();
    await openDialog();
    await confirm(PASSWORD);
    await waitFor(() => expect(native.authorizeSend).toHaveBeenCalledTimes(1));
    securityHandlers.forEach((handler) => handler("locked"));
    capability("capability-late");
    await waitFor(() => expect(service.callsTo("POST /api/bitcoin/send-authorization/ch-1/cancel").length).toBeGreaterThan(0));
    await waitFor(() => expect(screen.queryByTestId("vault-authorization-dialog")).toBeNull());
    expect(service.callsTo("POST /api/bitcoin/send-authorization")).toEqual([]);
    expect(native.signAuthorizedTransaction).not.toHaveBeenCalled();
    expect(service.callsTo("POST /api/transfers")).toEqual([]);
    expect(localStorage.getItem(PENDING_KEY)).toBeNull();
  });
  it("submits a payment once: authorizing again while the service holds the submission sends nothing more", async () => {
    let answer: () => void = () => {};
    service.on("POST /api/transfers", async (call) => {
      await new Promise<void>((resolve) => (answer = resolve));
      const id = (call.body as { intent: { paymentIntentId: string } }).intent.paymentIntentId;
      service.on(`GET /api/transfers/${id}/status`, { body: { paymentIntentId: id, walletId: "w-1", status: "queued" } });
      return { body: { paymentIntentId: id, status: "queued" } };
    });
    renderPage();
    await openDialog();
    await confirm(PASSWORD);
    await waitFor(() => expect(service.callsTo("POST /api/transfers")).toHaveLength(1));
    // the screen behind the loading card still holds the reviewed payment: press it again and authorize twice
    fireEvent.click(screen.getByTestId("authorise-sign"));
    await screen.findByTestId("vault-authorization-dialog");
    await confirm(PASSWORD);
    await waitFor(() => expect(native.signAuthorizedTransaction).toHaveBeenCalledTimes(2));
    for (let flush = 0; flush < 10; flush += 1) await act(async () => {});
    expect(service.callsTo("POST /api/transfers")).toHaveLength(1);
    answer();
    await screen.findByTestId("transfer-receipt");
    expect(service.callsTo("POST /api/transfers")).toHaveLength(1);
  });

  it("keeps a payment whose submission a lock overtook pending, on the status screen, cancelling nothing", async () => {
    let answer: () => void = () => {};
    service.on("POST /api/transfers", async (call) => {
      await new Promise<void>((resolve) => (answer = resolve));
      const id = (call.body as { intent: { paymentIntentId: string } }).intent.paymentIntentId;
      return { body: { paymentIntentId: id, status: "queued" } };
    });
    renderPage();
    await openDialog();
    await confirm(PASSWORD);
    await waitFor(() => expect(service.callsTo("POST /api/transfers")).toHaveLength(1));
    securityHandlers.forEach((handler) => handler("locked"));
    answer();
    await waitFor(() =>
      expect(screen.getByTestId("payment-status-text").textContent).toBe(
        "Unable to verify the original payment. It may already have been accepted. Select Check original payment before retrying; do not create another payment.",
      ),
    );
    const intent = (service.callsTo("POST /api/transfers")[0]!.body as { intent: { paymentIntentId: string } }).intent;
    expect(localStorage.getItem(PENDING_KEY)).toBe(JSON.stringify({ walletId: "w-1", kind: "private", operationId: intent.paymentIntentId }));
    expect(service.calls.filter((call) => call.path.endsWith("/cancel"))).toEqual([]);
    expect(service.callsTo("POST /api/transfers")).toHaveLength(1);
  });
});

describe("a new fee policy version under a private preview", () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ["3", true],
    ["4", false],
  ])("policy version %s received again: preview kept %s", async (version, kept) => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    renderPage();
    await waitFor(() => expect(screen.getByTestId("fee-summary").textContent).toContain("Economy"));
    fireEvent.change(field("recipient"), { target: { value: PRIVATE } });
    fireEvent.change(field("amount"), { target: { value: "0.001" } });
    await waitFor(() => expect(screen.getByTestId("funds-check").dataset.state).toBe("ready"));
    fireEvent.click(screen.getByTestId("submit-preview"));
    await screen.findByTestId("authorise-sign");
    const reads = service.callsTo("GET /api/fee-policy").length;
    service.on("GET /api/fee-policy", { body: { version, internalFeeEnabled: true, tiers: TIERS, serviceFeeCapGbpMinor: "1000" } });
    await act(() => vi.advanceTimersByTimeAsync(FEE_POLICY_REFRESH_MS));
    await waitFor(() => expect(service.callsTo("GET /api/fee-policy").length).toBeGreaterThan(reads));
    if (kept) {
      for (let flush = 0; flush < 5; flush += 1) await act(async () => {});
      expect(screen.queryByTestId("authorise-sign")).not.toBeNull();
    } else {
      await waitFor(() => expect(screen.queryByTestId("authorise-sign")).toBeNull());
      expect(field("recipient").value).toBe(PRIVATE);
      expect(service.callsTo("POST /api/bitcoin/send-authorization")).toEqual([]);
    }
  });
});
