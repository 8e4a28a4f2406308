// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AuthenticatorServices, AuthenticatorSession } from "./authenticator-services";
import { AuthenticatorManagementPanel } from "./management-panel";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const SERVICE_WALLET = "11111111-2222-3333-4444-555555555555";
const CODES = Array.from({ length: 10 }, (_, i) => `0123456789ABCDEF0123456789ABCDE${i}`);
const session: AuthenticatorSession = {
  walletId: SERVICE_WALLET,
  deviceId: "device-1",
  accessToken: "token-1",
  mfaComplete: true,
  local: { wallet_id: "a".repeat(32), device_public_key: "device-key" },
};

function fakeServices(overrides: Partial<AuthenticatorServices> = {}): AuthenticatorServices {
  return {
    publicInfo: vi.fn(),
    getSession: vi.fn(async () => session),
    authenticateWithTotp: vi.fn(),
    markMfaComplete: vi.fn(),
    resetSession: vi.fn(),
    recordTotpVerified: vi.fn(),
    sessionIdentity: vi.fn(() => SERVICE_WALLET),
    totpStatus: vi.fn(async () => ({ enabled: true, available: true })),
    enroll: vi.fn(),
    verify: vi.fn(async () => ({ verified: true, backupCodes: CODES })),
    manage: vi.fn(async () => ({})),
    writeClipboard: vi.fn(),
    navigate: vi.fn(),
    ...overrides,
  };
}

let container: HTMLElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  HTMLDialogElement.prototype.showModal = function (this: HTMLDialogElement) {
    this.open = true;
  };
  HTMLDialogElement.prototype.close = function (this: HTMLDialogElement) {
    this.open = false;
  };
});

afterEach(() => {
  act(() => root.unmount());
  document.body.innerHTML = "";
});

async function render(services: AuthenticatorServices) {
  await act(async () => root.render(<AuthenticatorManagementPanel services={services} />));
}

const button = (name: string) => [...container.querySelectorAll("button")].find((b) => b.textContent === name);
const textOf = () => container.textContent ?? "";

async function answerDialog(code: string | null) {
  const dialog = document.querySelector("dialog")!;
  const field = dialog.querySelector("input")!;
  await act(async () => {
    if (code === null) {
      dialog.dispatchEvent(new Event("cancel", { cancelable: true }));
      return;
    }
    field.value = code;
    field.dispatchEvent(new Event("input"));
    dialog.querySelector("form")!.dispatchEvent(new Event("submit", { cancelable: true }));
  });
}

describe("authenticator management", () => {
  it.each([
    ["enabled", { enabled: true, available: true }, "Enabled"],
    ["not enabled", { enabled: false, available: true }, "Status: NOT ENABLED"],
    ["unavailable", { enabled: false, available: false }, "Authenticator enrollment unavailable"],
  ])("shows the %s status", async (_name, status, shown) => {
    await render(fakeServices({ totpStatus: vi.fn(async () => status) }));
    expect(textOf()).toContain(shown);
  });

  it("says enrolment is unavailable when the status cannot be read", async () => {
    await render(fakeServices({ totpStatus: vi.fn(async () => Promise.reject(new Error("offline"))) }));
    expect(textOf()).toBe("Authenticator enrollment unavailable");
  });

  it("Enable Authenticator opens the enrolment route", async () => {
    const services = fakeServices({ totpStatus: vi.fn(async () => ({ enabled: false, available: true })) });
    await render(services);
    await act(async () => button("Enable Authenticator")!.click());
    expect(services.navigate).toHaveBeenCalledWith("/wallet-setup/authenticator");
  });

  it("regenerates backup codes after a backup code in the dialog, and Done clears them", async () => {
    const manage = vi.fn(async () => ({ backupCodes: CODES }));
    const services = fakeServices({ manage });
    await render(services);
    await act(async () => button("Regenerate backup codes")!.click());
    const dialog = document.querySelector("dialog")!;
    expect(dialog.textContent).toContain("Generate new backup codes?");
    expect(dialog.querySelector("label")!.textContent).toBe("Use Authenticator code / Use a backup code");
    await answerDialog("0a1b2c3d4e");
    expect(manage).toHaveBeenCalledWith(
      "/auth/totp/backup/regenerate",
      "token-1",
      { backupCode: "0a1b2c3d4e", backupCodeFormat: "hex128-v2" },
      expect.any(AbortSignal),
    );
    expect(textOf()).toContain(CODES[9]);
    expect(button("Rotate authenticator")!.disabled).toBe(true);
    expect(button("Done")!.disabled).toBe(true);
    await act(async () => container.querySelector<HTMLInputElement>('input[type="checkbox"]')!.click());
    await act(async () => button("Done")!.click());
    expect(textOf()).not.toContain(CODES[9]);
  });

  it("rotation takes six digits only, then confirms the new key", async () => {
    const manage = vi.fn(async () => ({ secret: "krsx g5ct mvrx ezlu" }));
    const services = fakeServices({ manage });
    await render(services);
    await act(async () => button("Rotate authenticator")!.click());
    expect(document.querySelector("dialog")!.querySelector("label")!.textContent).toBe("Use Authenticator code");
    await answerDialog("123456");
    expect(manage).toHaveBeenCalledWith("/auth/totp/rotate", "token-1", { currentCode: "123456" }, expect.any(AbortSignal));
    expect(textOf()).toContain("KRSXG5CTMVRXEZLU");
    const field = container.querySelector<HTMLInputElement>('input[autocomplete="one-time-code"]')!;
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    await act(async () => {
      setter.call(field, "654321");
      field.dispatchEvent(new Event("input", { bubbles: true }));
    });
    await act(async () => button("Confirm new code")!.click());
    expect(services.verify).toHaveBeenCalledWith("token-1", { code: "654321", backupCodeFormat: "hex128-v2" });
    expect(textOf()).not.toContain("KRSXG5CTMVRXEZLU");
    expect(textOf()).toContain(CODES[0]);
  });

  it("a cancelled dialog sends nothing", async () => {
    const services = fakeServices();
    await render(services);
    await act(async () => button("Disable authenticator")!.click());
    await answerDialog(null);
    expect(services.manage).not.toHaveBeenCalled();
    expect(document.querySelector("dialog")).toBeNull();
  });

  it("refuses to act without a complete session", async () => {
    const services = fakeServices({ getSession: vi.fn(async () => ({ ...session, mfaComplete: false })) });
    await render(services);
    await act(async () => button("Disable authenticator")!.click());
    expect(document.querySelector("dialog")).toBeNull();
    expect(textOf()).toContain("Authenticator enrollment unavailable");
  });
});
