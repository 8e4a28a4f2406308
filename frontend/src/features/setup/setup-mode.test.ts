import { describe, expect, it, vi } from "vitest";
import { isTotpRequired } from "../../session/totp-required";
import { chooseSetupMode } from "./setup-mode";

const wallet = { wallet_id: "a".repeat(32) };
const totpRequired = Object.assign(new Error("Authenticator required"), {
  details: { status: 403, payload: { code: "TOTP_REQUIRED" } },
});

type Step<T> = T | Error;
const settle = <T,>(step: Step<T>) => vi.fn(async () => {
  if (step instanceof Error) throw step;
  return step;
});

describe("chooseSetupMode", () => {
  it.each([
    ["/wallet-setup/authenticator", [wallet], wallet, {}, { mode: "authenticator" }],
    ["/Wallet-Setup/Authenticator/", [], new Error("wallet is locked"), {}, { mode: "authenticator" }],
    ["/wallet-setup", [], wallet, {}, { mode: "menu", hasWallets: false }],
    ["/wallet-setup", new Error("vault unreadable"), wallet, {}, { mode: "menu", hasWallets: false }],
    // a damaged vault file: the wallet list says what happened and how to go on
    ["/wallet-setup", new Error("serialization error: invalid JSON at byte 1729: unterminated string"), wallet, {},
      { mode: "open", hasWallets: true }],
    ["/wallet-setup", new Error("storage error: File too large (os error 27)"), wallet, {}, { mode: "open", hasWallets: true }],
    ["/wallet-setup", [wallet], new Error("wallet is locked"), {}, { mode: "menu", hasWallets: true }],
    ["/wallet-setup", [wallet], wallet, {}, { mode: "open", hasWallets: true }],
    ["/wallet-setup", [wallet], wallet, totpRequired, { mode: "authenticator", hasWallets: true }],
    ["/wallet-setup", [wallet], wallet, { code: "TOTP_REQUIRED" }, { mode: "authenticator", hasWallets: true }],
    ["/wallet-setup", [wallet], wallet, new Error("offline"), { mode: "open", hasWallets: true }],
  ])("%s with list %j, open wallet %j, session %j gives %j", async (path, list, open, session, choice) => {
    const sources = {
      list: settle(list as Step<unknown[]>),
      publicInfo: settle(open as Step<unknown>),
      getSession: vi.fn(async () => {
        if (session instanceof Error || "code" in session) throw session;
        return session;
      }),
    };
    await expect(chooseSetupMode(path, sources)).resolves.toEqual(choice);
  });

  it("asks nothing on the authenticator route", async () => {
    const sources = { list: vi.fn(), publicInfo: vi.fn(), getSession: vi.fn() };
    await chooseSetupMode("/wallet-setup/authenticator", sources);
    expect(sources.list).not.toHaveBeenCalled();
    expect(sources.getSession).not.toHaveBeenCalled();
  });
});

describe("isTotpRequired", () => {
  it.each([
    [totpRequired, true],
    [{ code: "TOTP_REQUIRED" }, true],
    [{ code: "WALLET_SECURITY_HOLD" }, false],
    ["TOTP_REQUIRED", false],
    [null, false],
  ])("%j: %s", (reason, required) => {
    expect(isTotpRequired(reason)).toBe(required);
  });
});
