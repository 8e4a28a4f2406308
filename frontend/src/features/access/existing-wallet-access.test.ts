import { afterEach, describe, expect, it, vi } from "vitest";
import { AccessLoginError } from "../../api/access";
import { ApiRuntimeError } from "../../api/api-runtime";
import type { PublicWalletInfo } from "../../native-bridge/native-records";
import type { DesktopSession } from "../../session/desktop-session";
import {
  EXISTING_WALLET_SIGN_IN_TIMEOUT_MS,
  EXISTING_WALLET_STEP_TIMEOUT_MS,
  checkExistingWalletAccess,
  type ExistingWalletAccessSteps,
} from "./existing-wallet-access";

const wallet = (overrides: Partial<PublicWalletInfo> = {}): PublicWalletInfo =>
  ({
    wallet_id: "a".repeat(32),
    wallet_identity_public_key: "ident",
    device_public_key: "device",
    wallet_kind: "full",
    ...overrides,
  }) as PublicWalletInfo;

const session = (overrides: Partial<DesktopSession> = {}, local = wallet()): DesktopSession => ({
  walletId: "6f1c2d3e-0000-4000-8000-000000000001",
  deviceId: "dev-1",
  accessToken: "token-1",
  mfaComplete: true,
  local,
  ...overrides,
});

const granted = { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null };

function steps(overrides: Partial<ExistingWalletAccessSteps> = {}) {
  return {
    readNativeRecord: vi.fn(async () => wallet()),
    signIn: vi.fn(async () => session()),
    checkAccess: vi.fn(async () => granted),
    isCurrent: vi.fn(() => true),
    onProgress: vi.fn(),
    ...overrides,
  } satisfies ExistingWalletAccessSteps;
}

async function presentation(run: Promise<unknown>): Promise<string> {
  const error = await run.then(
    () => undefined,
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(AccessLoginError);
  return (error as AccessLoginError).presentationKey;
}

afterEach(() => vi.useRealTimers());

describe("checkExistingWalletAccess", () => {
  it("answers the checked record and session after reading the native record twice", async () => {
    const onProgress = vi.fn();
    const s = steps({ onProgress });
    const outcome = await checkExistingWalletAccess(s);
    expect(outcome).toEqual({ status: "checked", record: granted, session: session() });
    expect(s.readNativeRecord).toHaveBeenCalledTimes(2);
    expect(s.checkAccess).toHaveBeenCalledWith("token-1");
    expect(onProgress.mock.calls.map(([step]) => step)).toEqual(["native-record", "sign-in", "access-check", "native-record-again"]);
  });

  it("answers mfa-required for a session without the second factor, before any access check", async () => {
    const s = steps({ signIn: vi.fn(async () => session({ mfaComplete: false })) });
    expect(await checkExistingWalletAccess(s)).toEqual({ status: "mfa-required" });
    expect(s.checkAccess).not.toHaveBeenCalled();
  });

  it.each(["TOTP_REQUIRED", "MFA_REQUIRED"])("answers mfa-required for a %s refusal", async (code) => {
    const refusal = new ApiRuntimeError("AUTHENTICATION_FAILED", "second factor", { endpoint: "x", status: 401, payload: { code } });
    expect(await checkExistingWalletAccess(steps({ signIn: vi.fn(async () => Promise.reject(refusal)) }))).toEqual({
      status: "mfa-required",
    });
  });

  it("a second-factor refusal that is no longer current is an access failure", async () => {
    const refusal = new ApiRuntimeError("AUTHENTICATION_FAILED", "second factor", { endpoint: "x", status: 401, payload: { code: "TOTP_REQUIRED" } });
    let current = true;
    const s = steps({
      isCurrent: () => current,
      signIn: vi.fn(async () => {
        current = false;
        throw refusal;
      }),
    });
    expect(await presentation(checkExistingWalletAccess(s))).toBe("authBody");
  });

  it.each([
    ["no token", steps({ signIn: vi.fn(async () => session({ accessToken: "" })) }), "authBody"],
    ["no service wallet id", steps({ signIn: vi.fn(async () => session({ walletId: "" })) }), "authBody"],
    ["another wallet signed in", steps({ signIn: vi.fn(async () => session({}, wallet({ wallet_id: "b".repeat(32) }))) }), "authBody"],
    ["another device key", steps({ signIn: vi.fn(async () => session({}, wallet({ device_public_key: "other" }))) }), "authBody"],
    ["a watch-only record", steps({ readNativeRecord: vi.fn(async () => wallet({ wallet_kind: "watch_only" })) }), "authBody"],
    [
      "the wallet changed meanwhile",
      steps({ readNativeRecord: vi.fn().mockResolvedValueOnce(wallet()).mockResolvedValueOnce(wallet({ wallet_identity_public_key: "new" })) }),
      "authBody",
    ],
    ["a malformed access reply", steps({ checkAccess: vi.fn(async () => ({ ...granted, recoveryAvailable: false })) }), "serviceBody"],
    ["the service unreachable", steps({ checkAccess: vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))) }), "serviceBody"],
    ["a blocked region", steps({ checkAccess: vi.fn(async () => Promise.reject(new ApiRuntimeError("REQUEST_REJECTED", "x", { endpoint: "x", status: 403, payload: { code: "UK_REGION_BLOCKED" } }))) }), "regionBody"],
    ["no longer current", steps({ isCurrent: vi.fn().mockReturnValueOnce(true).mockReturnValue(false) }), "authBody"],
  ])("%s fails as %s", async (_name, s, key) => {
    expect(await presentation(checkExistingWalletAccess(s))).toBe(key);
  });

  it.each([
    ["native record", "readNativeRecord", EXISTING_WALLET_STEP_TIMEOUT_MS],
    ["sign-in", "signIn", EXISTING_WALLET_SIGN_IN_TIMEOUT_MS],
    ["access check", "checkAccess", EXISTING_WALLET_STEP_TIMEOUT_MS],
  ] as const)("a %s that never answers times out", async (_name, step, limit) => {
    vi.useFakeTimers();
    const s = steps({ [step]: vi.fn(() => new Promise(() => {})) });
    let settled = false;
    const run = checkExistingWalletAccess(s).finally(() => (settled = true));
    const key = presentation(run);
    await vi.advanceTimersByTimeAsync(limit - 1);
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await key).toBe("serviceBody");
  });
});
