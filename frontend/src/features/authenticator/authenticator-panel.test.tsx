// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AuthenticatorPanel } from "./authenticator-panel";
import type { AuthenticatorServices, AuthenticatorSession } from "./authenticator-services";
import { AUTHENTICATOR_DISMISSED_PREFIX } from "./dismissal";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const WALLET = "0123456789abcdef0123456789abcdef";
const CODES = Array.from({ length: 10 }, (_, i) => `ABCDEF012${i}`);
const record = { wallet_id: WALLET, device_public_key: "device-key", wallet_kind: "full" };
const session = (mfaComplete: boolean): AuthenticatorSession => ({
  walletId: "11111111-2222-3333-4444-555555555555",
  deviceId: "device-1",
  accessToken: "token-1",
  mfaComplete,
  local: { wallet_id: WALLET, device_public_key: "device-key" },
});
const totpRequired = Object.assign(new Error("Authenticator required"), {
  details: { status: 401, payload: { code: "TOTP_REQUIRED" } },
});

function fakeServices(overrides: Partial<AuthenticatorServices> = {}): AuthenticatorServices {
  return {
    publicInfo: vi.fn(async () => record),
    getSession: vi.fn(async () => session(true)),
    authenticateWithTotp: vi.fn(async () => session(true)),
    markMfaComplete: vi.fn(async () => session(true)),
    resetSession: vi.fn(),
    recordTotpVerified: vi.fn(),
    sessionIdentity: vi.fn(() => session(true).walletId),
    totpStatus: vi.fn(async () => ({ enabled: false, available: true })),
    enroll: vi.fn(async () => ({ secret: "jbsw y3dp-ehpk 3pxp==" })),
    verify: vi.fn(async () => ({ verified: true, backupCodes: CODES })),
    manage: vi.fn(async () => ({})),
    writeClipboard: vi.fn(async () => {}),
    navigate: vi.fn(),
    ...overrides,
  };
}

let container: HTMLElement;
let root: Root;
let storage: Map<string, string>;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  storage = new Map();
  vi.stubGlobal("localStorage", {
    getItem: (key: string) => storage.get(key) ?? null,
    setItem: (key: string, value: string) => void storage.set(key, value),
  });
  Element.prototype.scrollIntoView = vi.fn();
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

async function render(services: AuthenticatorServices, explicitEnrollment = true, onComplete = vi.fn()) {
  await act(async () => {
    root.render(<AuthenticatorPanel explicitEnrollment={explicitEnrollment} onComplete={onComplete} services={services} />);
  });
  return onComplete;
}

const buttons = () => [...container.querySelectorAll("button")];
const button = (name: string) => buttons().find((element) => element.textContent === name);
const textOf = () => container.textContent ?? "";

async function click(name: string) {
  const element = button(name);
  if (element === undefined) throw new Error(`no button "${name}" in: ${textOf()}`);
  await act(async () => element.click());
}

async function type(element: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  await act(async () => {
    setter.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const codeField = () => container.querySelector<HTMLInputElement>('input[autocomplete="one-time-code"]')!;

describe("authenticator panel start-up", () => {
  it("offers enrolment for a full wallet without an authenticator", async () => {
    await render(fakeServices());
    expect(textOf()).toContain("Status: NOT ENABLED");
    expect(button("Set up Authenticator")).toBeDefined();
    expect(button("Not now")).toBeDefined();
  });

  it("shows the prompt without buttons when the service offers no authenticator", async () => {
    await render(fakeServices({ totpStatus: vi.fn(async () => ({ enabled: false, available: false })) }));
    expect(textOf()).toContain(
      "Optional additional security for Bitcoin sending. Authenticator protection is currently unavailable in this test environment.",
    );
    expect(buttons()).toHaveLength(0);
  });

  it.each([
    [true, true],
    [false, false],
  ])("with the dismissal flag set, explicit enrolment %s shows the prompt: %s", async (explicit, shown) => {
    storage.set(AUTHENTICATOR_DISMISSED_PREFIX + WALLET, "1");
    await render(fakeServices(), explicit);
    expect(button("Set up Authenticator") !== undefined).toBe(shown);
  });

  it("shows nothing for a watch-only wallet", async () => {
    const services = fakeServices({ publicInfo: vi.fn(async () => ({ ...record, wallet_kind: "watch_only" })) });
    await render(services, false);
    expect(textOf()).toBe("");
    expect(services.getSession).not.toHaveBeenCalled();
  });

  it("names the HTTP status of a failed status read", async () => {
    const failure = Object.assign(new Error("Service unavailable"), { details: { status: 503 } });
    await render(fakeServices({ totpStatus: vi.fn(async () => Promise.reject(failure)) }));
    expect(textOf()).toContain("Authenticator Enrollment: Something went wrong (HTTP 503)");
  });
});

describe("authenticator enrolment", () => {
  it("shows the normalised setup key, verifies, and gates the codes behind the tick", async () => {
    const services = fakeServices();
    const onComplete = await render(services);
    await click("Set up Authenticator");
    expect(container.querySelector('svg[role="img"][aria-label="QR code"]')).not.toBeNull();
    await click("Can't scan? Show setup key");
    expect(container.querySelector('[data-testid="setup-key"]')!.textContent).toBe("JBSWY3DPEHPK3PXP");
    await type(codeField(), "12 34 56");
    expect(codeField().value).toBe("123456");
    await click("Verify");
    expect(services.verify).toHaveBeenCalledWith("token-1", { code: "123456", backupCodeFormat: "hex128-v2" });
    expect(textOf()).toContain("Authenticator verified successfully");
    expect([...container.querySelectorAll('[data-testid="backup-codes"] li')].map((li) => li.textContent)).toEqual(CODES);
    expect(services.recordTotpVerified).toHaveBeenCalledWith(session(true).walletId);
    expect(button("Continue to wallet")!.disabled).toBe(true);
    await act(async () => container.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
    expect(button("Continue to wallet")!.disabled).toBe(false);
    await click("Continue to wallet");
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a key of 15 characters", { secret: "JBSWY3DPEHPK3PX" }],
    ["no key", {}],
  ])("refuses %s", async (_name, reply) => {
    await render(fakeServices({ enroll: vi.fn(async () => reply) }));
    await click("Set up Authenticator");
    expect(textOf()).toContain("Authenticator Enrollment: Something went wrong");
    expect(button("Verify")).toBeUndefined();
  });

  it.each([
    ["only nine codes", CODES.slice(0, 9)],
    ["a lower-case code", [CODES[0]!.toLowerCase(), ...CODES.slice(1)]],
    ["a duplicate", [...CODES.slice(0, 9), CODES[0]]],
  ])("shows no backup codes given %s", async (_name, codes) => {
    await render(fakeServices({ verify: vi.fn(async () => ({ verified: true, backupCodes: codes })) }));
    await click("Set up Authenticator");
    await type(codeField(), "123456");
    await click("Verify");
    expect(textOf()).toContain("Verification failed. Check your code and connection, then retry.");
    expect(container.querySelector('[data-testid="backup-codes"]')).toBeNull();
  });

  // The enrolment's session lapsed before "Continue to wallet" (it is usable for a limited time
  // after its sign-in) and the page signed in again: the new sign-in lacks the factor just enrolled.
  it.each([
    ["a renewed session without the factor", "renewed"],
    ["a sign-in refused for the factor", "refused"],
  ] as const)("after %s, Continue asks for a code and then opens the wallet", async (_what, how) => {
    const renewed = { ...session(false), accessToken: "token-2" };
    const getSession = vi.fn(async () => session(true));
    const services = fakeServices({
      getSession,
      verify: vi.fn(async (token: string) => (token === "token-1" ? { verified: true, backupCodes: CODES } : { verified: true })),
      markMfaComplete: vi.fn(async () => ({ ...renewed, mfaComplete: true })),
      authenticateWithTotp: vi.fn(async () => ({ ...renewed, mfaComplete: true })),
    });
    const onComplete = await render(services);
    await click("Set up Authenticator");
    await type(codeField(), "123456");
    await click("Verify");
    await act(async () => container.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
    if (how === "renewed") getSession.mockResolvedValue(renewed);
    else getSession.mockRejectedValue(totpRequired);
    await click("Continue to wallet");
    expect(onComplete).not.toHaveBeenCalled();
    expect(textOf()).toContain("Authenticator Verification");
    expect(textOf()).toContain("Authenticator verification is required before wallet access.");
    expect(textOf()).not.toContain("Wallet access could not be confirmed");
    if (how === "renewed") getSession.mockResolvedValue(renewed);
    await type(codeField(), "654321");
    await click("Verify & Enter Velmorant");
    if (how === "renewed") expect(services.verify).toHaveBeenLastCalledWith("token-2", { code: "654321", backupCodeFormat: "hex128-v2" });
    else expect(services.authenticateWithTotp).toHaveBeenCalledWith("654321", false);
    getSession.mockResolvedValue({ ...renewed, mfaComplete: true });
    await click("Continue to wallet");
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["another wallet's session", { ...session(true), accessToken: "token-2", walletId: "other" }, undefined,
      "The wallet session changed after the authenticator was set up"],
    ["the open wallet not readable", session(true), "wallet is locked", "The open wallet could not be read on this device"],
  ])("says what failed: %s", async (_what, later, recordFailure, said) => {
    const getSession = vi.fn(async () => session(true));
    const publicInfo = vi.fn(async () => record);
    const services = fakeServices({ getSession, publicInfo });
    await render(services);
    await click("Set up Authenticator");
    await type(codeField(), "123456");
    await click("Verify");
    await act(async () => container.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
    getSession.mockResolvedValue(later);
    if (recordFailure !== undefined) publicInfo.mockRejectedValue(recordFailure);
    await click("Continue to wallet");
    expect(container.querySelector('[data-testid="continue-outcome"] [role="alert"]')!.textContent).toContain(said);
  });

  it("stops without a word when the session changed while the codes were fetched", async () => {
    const getSession = vi.fn(async () => session(true));
    getSession.mockResolvedValueOnce(session(true)).mockResolvedValueOnce(session(true));
    getSession.mockResolvedValueOnce({ ...session(true), accessToken: "token-2" });
    const services = fakeServices({ getSession });
    await render(services);
    await click("Set up Authenticator");
    await type(codeField(), "123456");
    await click("Verify");
    expect(textOf()).not.toContain("Authenticator verified successfully");
    expect(textOf()).not.toContain("Verification failed");
    expect(services.recordTotpVerified).not.toHaveBeenCalled();
  });

  it("Back returns to the prompt; Not now sets the flag, drops the session and continues", async () => {
    const services = fakeServices();
    const onComplete = await render(services);
    await click("Set up Authenticator");
    await click("Back");
    expect(button("Set up Authenticator")).toBeDefined();
    await click("Not now");
    expect(storage.get(AUTHENTICATOR_DISMISSED_PREFIX + WALLET)).toBe("1");
    expect(services.resetSession).toHaveBeenCalledTimes(1);
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it("restart brings a fresh key", async () => {
    const enroll = vi.fn(async () => ({ secret: "JBSWY3DPEHPK3PXP" }));
    enroll.mockResolvedValueOnce({ secret: "JBSWY3DPEHPK3PXP" }).mockResolvedValueOnce({ secret: "KRSXG5CTMVRXEZLU" });
    await render(fakeServices({ enroll }));
    await click("Set up Authenticator");
    await click("Restart enrollment (invalidates current setup key)");
    expect(textOf()).toContain("Fresh setup generated. The previous unverified key is no longer valid.");
    await click("Can't scan? Show setup key");
    expect(container.querySelector('[data-testid="setup-key"]')!.textContent).toBe("KRSXG5CTMVRXEZLU");
  });
});

describe("verification form", () => {
  it("signs in with a backup code when the sign-in needs the factor", async () => {
    const getSession = vi.fn(async () => session(true));
    getSession.mockRejectedValueOnce(totpRequired).mockRejectedValueOnce(totpRequired);
    const services = fakeServices({ getSession, authenticateWithTotp: vi.fn(async () => session(true)) });
    const onComplete = await render(services, false);
    expect(textOf()).toContain("Authenticator Verification");
    expect(codeField().placeholder).toBe("000000");
    await click("Use a backup code");
    expect(codeField().placeholder).toBe("Backup code");
    await type(codeField(), "0a1b2c3d4e5");
    expect(codeField().value).toBe("0A1B2C3D4E5");
    expect(button("Verify & Enter Velmorant")!.disabled).toBe(true);
    await type(codeField(), "0a1b2c3d4e");
    expect(codeField().value).toBe("0A1B2C3D4E");
    expect(button("Verify & Enter Velmorant")!.disabled).toBe(false);
    await click("Verify & Enter Velmorant");
    expect(services.authenticateWithTotp).toHaveBeenCalledWith("0A1B2C3D4E", true);
    expect(services.recordTotpVerified).toHaveBeenCalledTimes(1);
    await click("Continue to wallet");
    expect(onComplete).toHaveBeenCalledTimes(1);
  });

  it("completes a session issued without the factor through the verify endpoint", async () => {
    const getSession = vi.fn(async () => session(false));
    const services = fakeServices({
      getSession,
      totpStatus: vi.fn(async () => ({ enabled: true, available: true })),
      verify: vi.fn(async () => ({ verified: true })),
      markMfaComplete: vi.fn(async () => session(true)),
    });
    await render(services, false);
    await type(codeField(), "654321");
    await click("Verify & Enter Velmorant");
    expect(services.verify).toHaveBeenCalledWith("token-1", { code: "654321", backupCodeFormat: "hex128-v2" });
    expect(services.markMfaComplete).toHaveBeenCalledTimes(1);
    expect(textOf()).toContain("Authenticator verified successfully");
  });

  it("shows the failure text when the code is refused", async () => {
    const services = fakeServices({
      getSession: vi.fn(async () => Promise.reject(totpRequired)),
      authenticateWithTotp: vi.fn(async () => Promise.reject(new Error("Invalid code"))),
    });
    await render(services, false);
    await type(codeField(), "111111");
    await click("Verify & Enter Velmorant");
    expect(textOf()).toContain("Verification failed. Check your code and connection, then retry.");
    expect(codeField().value).toBe("");
  });
});
