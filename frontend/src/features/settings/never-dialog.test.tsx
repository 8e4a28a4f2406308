// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService, type FakeService } from "../../testing/fake-service";
import { TestProviders } from "../../testing/test-providers";

const WALLET = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
const session = { walletId: WALLET, deviceId: "d", accessToken: "T", mfaComplete: true, local: {} };

vi.mock("../../session/desktop-session", () => ({
  getWalletSessionIdentitySnapshot: () => WALLET,
  getDesktopSession: async () => session,
  subscribeDesktopSession: () => () => {},
}));

const { NeverDialog } = await import("./never-dialog");

const CHALLENGE = "POST /api/auth/auto-lock/challenge";
const AUTHORIZE = "POST /api/auth/auto-lock/authorize-never";
const POLICY = "POST /api/auth/auto-lock/signed-policy";

let service: FakeService;
let invoke: ReturnType<typeof vi.fn>;
let nativePolicy: string;
let proofAnswer: () => Promise<unknown>;

beforeEach(() => {
  nativePolicy = "15m";
  proofAnswer = async () => "DEVSIG";
  service = installFakeService();
  service.on(CHALLENGE, { body: { mfaRequired: false, challengeId: "C1", proof: "PROOF" } });
  service.on(AUTHORIZE, { body: { autoLock: "never" } });
  service.on(POLICY, { body: { payload: "UA==", signature: "SIG" } });
  invoke = vi.fn(async (command: string) => {
    if (command === "prove_auto_lock_never") return proofAnswer();
    if (command === "begin_auto_lock_policy_sync") return "ab".repeat(32);
    if (command === "apply_signed_auto_lock_policy") {
      nativePolicy = "never";
      return null;
    }
    if (command === "security_status") return { state: "UNLOCKED", native_boundary: true, auto_lock_policy: nativePolicy };
    return null;
  });
  window.__VELMORANT_HOST__ = { invoke, listen: async () => () => {} } as never;
});

afterEach(() => {
  delete window.__VELMORANT_HOST__;
  vi.unstubAllGlobals();
});

function open() {
  const onClose = vi.fn();
  render(
    <TestProviders>
      <NeverDialog identity={WALLET} onClose={onClose} />
    </TestProviders>,
  );
  return { onClose, user: userEvent.setup() };
}

async function authorize(user: ReturnType<typeof userEvent.setup>, password = "correct horse") {
  const field = await screen.findByLabelText("Vault Password");
  await user.type(field, password);
  await user.click(screen.getByRole("button", { name: "Authorize" }));
  return field as HTMLInputElement;
}

describe("the never auto-lock dialog", () => {
  it("without a second factor shows no code field, sends none and closes once the native side says never", async () => {
    const { onClose, user } = open();
    const field = await authorize(user);
    await waitFor(() => expect(onClose).toHaveBeenCalledWith("saved"));
    expect(screen.queryByLabelText("Use Authenticator code")).toBeNull();
    expect(field.value).toBe("");
    expect(invoke).toHaveBeenCalledWith("prove_auto_lock_never", { proof: "PROOF", password: "correct horse" });
    expect(service.callsTo(AUTHORIZE)[0]!.body).toEqual({ challengeId: "C1", proof: "PROOF", signature: "DEVSIG" });
    expect(invoke.mock.calls.map((c) => c[0])).not.toContain("set_auto_lock_policy");
  });

  it.each([
    ["a wrong password", "AUTO_LOCK_PASSWORD_INCORRECT", "Incorrect password", "The password you entered is incorrect. Please try again."],
    // The core's lockout after a wrong password answers even the right one this way.
    ["a security hold", "AUTO_LOCK_SECURITY_HOLD", "Security verification blocked", "Unlock or reauthenticate your wallet before trying again."],
  ])("%s shows its texts, sends nothing and loads a fresh challenge; the next attempt passes", async (_, answer, title, body) => {
    proofAnswer = () => Promise.reject(answer);
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { onClose, user } = open();
    const field = await authorize(user, "first try");
    expect(await screen.findByText(title)).toBeTruthy();
    expect(screen.getByText(body)).toBeTruthy();
    await waitFor(() => expect(service.callsTo(CHALLENGE)).toHaveLength(2));
    expect(service.callsTo(AUTHORIZE)).toHaveLength(0);
    expect(warn).toHaveBeenCalledWith("[AUTO_LOCK_DEV] native password proof rejected");
    expect(onClose).not.toHaveBeenCalled();
    expect(field.value).toBe("");
    warn.mockRestore();

    proofAnswer = async () => "DEVSIG";
    await authorize(user);
    await waitFor(() => expect(onClose).toHaveBeenCalledWith("saved"));
    expect(service.callsTo(AUTHORIZE)).toHaveLength(1);
  });

  it("a refusal by the service asks again with fresh credentials", async () => {
    service.on(AUTHORIZE, { status: 403, body: { code: "AUTO_LOCK_AUTHORIZATION_REJECTED", error: "no" } });
    const { onClose, user } = open();
    await authorize(user);
    expect(await screen.findByText("Authorization failed or expired. Try again with fresh credentials.")).toBeTruthy();
    await waitFor(() => expect(service.callsTo(CHALLENGE)).toHaveLength(2));
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ["the service fails after the request was sent", () => service.on(AUTHORIZE, { status: 500, body: {} })],
    ["the native side does not read never", () => {
      invoke.mockImplementation(async (command: string) =>
        command === "security_status" ? { state: "UNLOCKED", native_boundary: true, auto_lock_policy: "15m" } : command === "begin_auto_lock_policy_sync" ? "ab".repeat(32) : command === "prove_auto_lock_never" ? "DEVSIG" : null);
    }],
  ])("ends uncertain when %s", async (_, arrange) => {
    arrange();
    const { onClose, user } = open();
    await authorize(user);
    await waitFor(() => expect(onClose).toHaveBeenCalledWith("uncertain"));
  });

  it("asks for a second factor when the challenge requires one, and sends the chosen code", async () => {
    service.on(CHALLENGE, { body: { mfaRequired: true, challengeId: "C1", proof: "PROOF" } });
    const { onClose, user } = open();
    await user.type(await screen.findByLabelText("Vault Password"), "pw");
    const submit = screen.getByRole("button", { name: "Authorize" }) as HTMLButtonElement;
    await user.click(screen.getByRole("button", { name: "Use a backup code" }));
    await user.type(screen.getByLabelText("Use a backup code"), "ab-cd ef0123");
    expect((screen.getByLabelText("Use a backup code") as HTMLInputElement).value).toBe("ABCDEF0123");
    expect(submit.disabled).toBe(false);
    await user.click(submit);
    await waitFor(() => expect(onClose).toHaveBeenCalledWith("saved"));
    expect(service.callsTo(AUTHORIZE)[0]!.body).toMatchObject({ backupCode: "ABCDEF0123" });
  });
});
