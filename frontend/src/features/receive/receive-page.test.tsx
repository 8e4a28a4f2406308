// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { toastStore } from "../../lib/toast-store";
import { installFakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";
import { ReceivePage } from "./receive-page";

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const STATUS = {
  available: true,
  configuredNetwork: "signet",
  chain: "regtest",
  chainCurrent: true,
  verificationProgress: 1,
  nonCustodialEnabled: true,
  nonCustodialSendEnabled: true,
  nonCustodialReceiveEnabled: true,
  nonCustodialWatchWalletReady: true,
  blocks: 120,
  requiredConfirmations: 2,
};

describe("receive page outside the desktop window", () => {
  it("keeps the placeholder, copies nothing, and refuses to generate with the desktop message", async () => {
    const service = installFakeService();
    service.on("GET /api/bitcoin/status", { body: STATUS });
    const before = toastStore.getState().toasts.length;
    render(<TestProviders><ReceivePage /></TestProviders>);
    expect(await screen.findByText("Local test network (Regtest) · Block 120 · Confirmations required: 2")).toBeTruthy();
    // prefix from the connected chain, though the configured one differs
    expect(screen.getByText("Network: Bitcoin Local test network (Regtest). Only bcrt1 addresses for this network are accepted. Bitcoin Core credentials remain server-side.")).toBeTruthy();
    const field = screen.getByTestId("private-address-card-field") as HTMLInputElement;
    expect(field.value).toBe("Unlock desktop wallet to reveal address");
    expect((screen.getByTestId("private-address-card-copy") as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId("private-address-card-copy"));
    expect(toastStore.getState().toasts.length).toBe(before);

    fireEvent.click(screen.getByRole("button", { name: "Load My Address" }));
    await waitFor(() => expect(screen.getByTestId("receive-error").textContent).toBe("The Velmorant desktop wallet is required to generate this address"));
    expect(service.callsTo("POST /api/bitcoin/receive/address")).toHaveLength(0);
  });

  it("shows the failure of the status request", async () => {
    const service = installFakeService();
    service.on("GET /api/bitcoin/status", { status: 503, body: { code: "DOWN", error: "bitcoin status unavailable" } });
    render(<TestProviders><ReceivePage /></TestProviders>);
    await waitFor(() => expect(screen.getByTestId("receive-error").textContent).not.toBe(""));
    expect((screen.getByTestId("receive-generate") as HTMLButtonElement).disabled).toBe(true);
  });
});
