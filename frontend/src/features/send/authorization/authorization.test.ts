import { describe, expect, it, vi } from "vitest";
import { describeAuthorizationError, type DialogErrorKey } from "./dialog-error";
import { startLockMonitor } from "./lock-monitor";
import { Generation, NORMAL_PAYMENTS_UNAVAILABLE, NormalPaymentGuard } from "./payment-guard";
import { SEND_CODES } from "./send-codes";

const text = (key: DialogErrorKey) => `<${key}>`;

describe("authorization dialog error texts", () => {
  it.each([
    ["SEND_AUTH_EXPIRED", "<txAuthorizationExpired>"],
    ["SEND_PSBT_VALIDATION_FAILED", "<txAuthorisationUnavailable> (SEND_PSBT_VALIDATION_FAILED)"],
    ["SEND_WALLET_LOCKED", "<txAuthorisationUnavailable> (SEND_WALLET_LOCKED)"],
    ["vault authentication failed", "<txIncorrectVaultPassword>"],
    ["Vault Authentication Failed: try again", "<txIncorrectVaultPassword>"],
    ["authenticator factor rejected", "<txInvalidAuthenticatorCode>"],
    ["fresh authenticator factor required", "<txInvalidAuthenticatorCode>"],
    ["authorization challenge is expired", "<txAuthorizationExpired>"],
    ["send authorization is expired", "<txAuthorizationExpired>"],
    ["SEND_AUTH_EXPIRED ", "SEND_AUTH_EXPIRED "],
    ["wallet is locked", "wallet is locked"],
    ["", "<txAuthorisationUnavailable>"],
  ])("%j shows %j", (message, shown) => {
    expect(describeAuthorizationError(new Error(message), text)).toBe(shown);
  });

  it("knows every native send code and names all but the expiry", () => {
    expect(SEND_CODES).toHaveLength(13);
    for (const code of SEND_CODES.filter((c) => c !== "SEND_AUTH_EXPIRED")) {
      expect(describeAuthorizationError(code, text)).toBe(`<txAuthorisationUnavailable> (${code})`);
    }
  });
});

describe("normal payment guard", () => {
  it("fails a call whose result arrives after the predicate turned false", async () => {
    let allowed = true;
    const guard = new NormalPaymentGuard(() => allowed);
    const wrapped = guard.wrap(async (value: number) => {
      allowed = false;
      return value;
    });
    await expect(wrapped(1)).rejects.toThrow(NORMAL_PAYMENTS_UNAVAILABLE);
    const call = vi.fn(async () => 1);
    await expect(guard.wrap(call)()).rejects.toThrow(NORMAL_PAYMENTS_UNAVAILABLE);
    expect(call).not.toHaveBeenCalled();
  });

  it("counts generations", () => {
    const generation = new Generation();
    const seen = generation.current;
    generation.advance();
    expect(generation.current).not.toBe(seen);
  });
});

describe("lock monitor", () => {
  function harness(states: string[]) {
    let tick: () => void = () => {};
    let event: (value: string) => void = () => {};
    const onLock = vi.fn();
    const onUnlocked = vi.fn();
    const stop = startLockMonitor(
      {
        status: async () => ({ state: (states.shift() ?? "UNLOCKED") as "UNLOCKED" }) as never,
        onSecurityChange: async (handler) => {
          event = handler;
          return () => {
            event = () => {};
          };
        },
        setInterval: (handler) => {
          tick = handler;
          return 1;
        },
        clearInterval: () => {},
      },
      { onLock, onUnlocked },
    );
    const flush = () => new Promise((resolve) => setTimeout(resolve, 0));
    return { onLock, onUnlocked, stop, tick: () => tick(), event: (v: string) => event(v), flush };
  }

  it("counts a locked read after an unlocked one as a lock, once", async () => {
    const h = harness(["UNLOCKED", "LOCKED", "LOCKED", "UNLOCKED"]);
    await h.flush();
    h.tick();
    await h.flush();
    h.tick();
    await h.flush();
    expect(h.onLock).toHaveBeenCalledTimes(1);
    h.tick();
    await h.flush();
    expect(h.onUnlocked).toHaveBeenCalledTimes(2);
  });

  it("does not count a screen first drawn locked, but hears the lock event", async () => {
    const h = harness(["LOCKED"]);
    await h.flush();
    expect(h.onLock).not.toHaveBeenCalled();
    h.event("LOCKED");
    expect(h.onLock).toHaveBeenCalledTimes(1);
    h.stop();
    h.event("LOCKED");
    expect(h.onLock).toHaveBeenCalledTimes(1);
  });
});
