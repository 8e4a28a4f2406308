import { describe, expect, it, vi } from "vitest";
import { ApiRuntimeError } from "../api/api-runtime";
import { computeWalletPhase, phaseRedirect, type WalletPhase, type WalletPhaseDependencies } from "./wallet-phase";

function serviceError(status: number, payload: Record<string, unknown>, message = "refused"): ApiRuntimeError {
  return new ApiRuntimeError(status === 401 ? "AUTHENTICATION_FAILED" : "REQUEST_REJECTED", message, {
    endpoint: "http://127.0.0.1:8787/api/auth/authenticate",
    status,
    contentType: "application/json",
    payload,
  });
}

function dependencies(options: { wallets?: number; state?: string; signIn?: unknown } = {}) {
  const deps = {
    listWallets: vi.fn(async () => Array.from({ length: options.wallets ?? 1 }, (_, i) => ({ wallet_id: `w${i}` }))),
    getSecurityStatus: vi.fn(async () => ({ state: options.state ?? "UNLOCKED" })),
    authenticate: vi.fn(async () => {
      if (options.signIn !== undefined) throw options.signIn;
      return { accessToken: "t" };
    }),
  } satisfies WalletPhaseDependencies;
  return deps;
}

describe("computeWalletPhase", () => {
  it.each([
    ["no wallet at /", "/", { wallets: 0 }, "no-wallet", false],
    ["locked at /send", "/send", { state: "LOCKED" }, "unlock-required", true],
    ["native hold at /", "/", { state: "SECURITY_HOLD" }, "unlock-required", true],
    ["unlocked and signed in", "/receive", {}, "ready", true],
    ["service hold (423)", "/", { signIn: serviceError(423, { code: "WALLET_SECURITY_HOLD" }) }, "security-hold", true],
    ["423 with another code", "/", { signIn: serviceError(423, { code: "LOCKED_OUT" }) }, "authentication-failed", true],
    ["hold code without 423", "/", { signIn: serviceError(403, { code: "WALLET_SECURITY_HOLD" }) }, "authentication-failed", true],
    ["locked text, blanks and other case", "/", { signIn: new Error("  Native WALLET IS LOCKED \n") }, "unlock-required", true],
    ["locked text as a plain string", "/", { signIn: "wallet is locked" }, "unlock-required", true],
    ["second factor required", "/", { signIn: serviceError(401, { code: "TOTP_REQUIRED" }) }, "authenticator-required", true],
    ["TOTP code on a plain error", "/", { signIn: Object.assign(new Error("x"), { code: "TOTP_REQUIRED" }) }, "authentication-failed", true],
  ] as const)("%s", async (_name, path, options, phase: WalletPhase, hasWallets) => {
    const result = await computeWalletPhase(path, dependencies(options));
    expect(result.phase).toBe(phase);
    expect(result.hasWallets).toBe(hasWallets);
    expect(result.authError === "").toBe(phase !== "authentication-failed");
  });

  it("gives the failure's own text as the error", async () => {
    const result = await computeWalletPhase("/", dependencies({ signIn: new Error("Wallet access is unavailable") }));
    expect(result).toEqual({ phase: "authentication-failed", hasWallets: true, authError: "Wallet access is unavailable" });
  });

  it.each(["/wallet-setup", "/wallet-setup/authenticator"])("asks nothing further at %s", async (path) => {
    const deps = dependencies({ state: "LOCKED" });
    expect(await computeWalletPhase(path, deps)).toEqual({ phase: "setup", hasWallets: true, authError: "" });
    expect(deps.getSecurityStatus).not.toHaveBeenCalled();
    expect(deps.authenticate).not.toHaveBeenCalled();
  });

  it("asks neither status nor service without wallets", async () => {
    const deps = dependencies({ wallets: 0 });
    await computeWalletPhase("/send", deps);
    expect(deps.getSecurityStatus).not.toHaveBeenCalled();
    expect(deps.authenticate).not.toHaveBeenCalled();
  });

  it("lets failures of the native list and status through", async () => {
    const failingList = { ...dependencies(), listWallets: vi.fn(async () => Promise.reject("security core unavailable")) };
    await expect(computeWalletPhase("/", failingList)).rejects.toBe("security core unavailable");
    const failingStatus = { ...dependencies(), getSecurityStatus: vi.fn(async () => Promise.reject(new Error("boom"))) };
    await expect(computeWalletPhase("/", failingStatus)).rejects.toThrow("boom");
  });
});

describe("phaseRedirect", () => {
  it.each([
    ["no-wallet", "/", "/wallet-setup"],
    ["unlock-required", "/send", "/wallet-setup"],
    ["authenticator-required", "/activity", "/wallet-setup"],
    ["no-wallet", "/wallet-setup", undefined],
    ["unlock-required", "/wallet-setup/authenticator", undefined],
    ["ready", "/", undefined],
    ["setup", "/wallet-setup", undefined],
    ["security-hold", "/", undefined],
    ["authentication-failed", "/send", undefined],
    ["no-wallet", "/Wallet-Setup", "/wallet-setup"],
  ] as const)("%s at %s", (phase, path, expected) => {
    expect(phaseRedirect(phase, path)).toBe(expected);
  });
});
