// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CODE_DIALOG_RECHECK_MS, requestAuthenticatorCode, type CodeDialogOptions } from "./code-dialog";

const base: CodeDialogOptions = {
  title: "Confirm new code",
  cancelLabel: "Cancel",
  confirmLabel: "Authorize & save",
  totpLabel: "Use Authenticator code",
  backupLabel: "Use a backup code",
  backupAllowed: true,
  isCurrent: () => true,
};

const dialog = (): HTMLDialogElement | null => document.querySelector("dialog");
const field = (): HTMLInputElement => dialog()!.querySelector("input")!;
const confirmButton = (): HTMLButtonElement => dialog()!.querySelector('button[type="submit"]')!;

function type(text: string): void {
  field().value = text;
  field().dispatchEvent(new Event("input", { bubbles: true }));
}

function submit(): void {
  dialog()!.querySelector("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
}

beforeEach(() => {
  HTMLDialogElement.prototype.showModal = function (this: HTMLDialogElement) {
    this.open = true;
  };
  HTMLDialogElement.prototype.close = function (this: HTMLDialogElement) {
    this.open = false;
  };
});

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("code dialog", () => {
  it("shows the title as its label, the warning and both code kinds", () => {
    void requestAuthenticatorCode({ ...base, warning: "Generate new backup codes?" });
    const element = dialog()!;
    expect(element.open).toBe(true);
    const titleId = element.getAttribute("aria-labelledby")!;
    expect(document.getElementById(titleId)!.textContent).toBe("Confirm new code");
    expect(element.textContent).toContain("Generate new backup codes?");
    expect(element.querySelector("label")!.textContent).toBe("Use Authenticator code / Use a backup code");
    expect(field().type).toBe("password");
    expect(field().maxLength).toBe(32);
    expect(document.activeElement).toBe(field());
  });

  it.each([
    [true, " 123456 ", true],
    [true, "12345", false],
    [true, "0a1b2c3d4e", true],
    [true, "0a1b2c3d4e5", false],
    [true, "A".repeat(32), true],
    [false, "0a1b2c3d4e", false],
    [false, "123456", true],
  ])("with backup codes allowed %s, %j enables confirm: %s", (backupAllowed, text, enabled) => {
    void requestAuthenticatorCode({ ...base, backupAllowed });
    expect(confirmButton().disabled).toBe(true);
    type(text);
    expect(confirmButton().disabled).toBe(!enabled);
  });

  it("offers only six digits when backup codes are not allowed", () => {
    void requestAuthenticatorCode({ ...base, backupAllowed: false });
    expect(dialog()!.querySelector("label")!.textContent).toBe("Use Authenticator code");
    expect(field().maxLength).toBe(6);
    expect(field().inputMode).toBe("numeric");
  });

  it("answers the trimmed code, then empties the field and leaves the document", async () => {
    const answer = requestAuthenticatorCode(base);
    const input = field();
    type(" 654321 ");
    submit();
    await expect(answer).resolves.toBe("654321");
    expect(input.value).toBe("");
    expect(dialog()).toBeNull();
  });

  it.each([
    ["Cancel", () => (dialog()!.querySelector('button[type="button"]') as HTMLButtonElement).click()],
    ["Escape", () => dialog()!.dispatchEvent(new Event("cancel", { cancelable: true }))],
    ["closing", () => dialog()!.dispatchEvent(new Event("close"))],
  ])("%s answers none", async (_name, act) => {
    const answer = requestAuthenticatorCode(base);
    type("123456");
    act();
    await expect(answer).resolves.toBeNull();
    expect(dialog()).toBeNull();
  });

  it("the abort signal answers none", async () => {
    const controller = new AbortController();
    const answer = requestAuthenticatorCode({ ...base, signal: controller.signal });
    controller.abort();
    await expect(answer).resolves.toBeNull();
    expect(dialog()).toBeNull();
  });

  it("answers none at once when already aborted or no longer current", async () => {
    const controller = new AbortController();
    controller.abort();
    await expect(requestAuthenticatorCode({ ...base, signal: controller.signal })).resolves.toBeNull();
    await expect(requestAuthenticatorCode({ ...base, isCurrent: () => false })).resolves.toBeNull();
    expect(dialog()).toBeNull();
  });

  it("closes by itself within one re-check once the session changes", async () => {
    vi.useFakeTimers();
    let current = true;
    const answer = requestAuthenticatorCode({ ...base, isCurrent: () => current });
    type("123456");
    vi.advanceTimersByTime(CODE_DIALOG_RECHECK_MS);
    expect(dialog()).not.toBeNull();
    current = false;
    vi.advanceTimersByTime(CODE_DIALOG_RECHECK_MS);
    expect(dialog()).toBeNull();
    await expect(answer).resolves.toBeNull();
  });

  it("a submit after the session changed answers none", async () => {
    let current = true;
    const answer = requestAuthenticatorCode({ ...base, isCurrent: () => current });
    type("123456");
    current = false;
    submit();
    await expect(answer).resolves.toBeNull();
  });

  it("rejects when the dialog cannot be shown", async () => {
    HTMLDialogElement.prototype.showModal = () => {
      throw new DOMException("not allowed", "InvalidStateError");
    };
    await expect(requestAuthenticatorCode(base)).rejects.toThrow("not allowed");
    expect(dialog()).toBeNull();
  });
});
