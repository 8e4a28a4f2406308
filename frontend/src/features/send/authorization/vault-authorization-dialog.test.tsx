// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LocaleState } from "../../../i18n";
import { passwordLockout } from "../../../lib/password-lockout";
import { VaultAuthorizationDialog, type VaultAuthorizationDialogProps } from "./vault-authorization-dialog";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let container: HTMLElement;
let root: Root;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
});
afterEach(() => {
  act(() => root.unmount());
  container.remove();
  document.body.innerHTML = "";
});

function render(overrides: Partial<VaultAuthorizationDialogProps> = {}) {
  const props: VaultAuthorizationDialogProps = {
    open: true,
    onOpenChange: vi.fn(),
    onConfirm: vi.fn(async () => {}),
    onAuthorized: vi.fn(),
    title: "Confirm transfer",
    description: "Enter your vault password.",
    factorDescription: "Enter a code.",
    factorLabel: "Authenticator code",
    totpPlaceholder: "6-digit code",
    backupCodePlaceholder: "Backup code",
    unavailableMessage: "Authenticator verification is unavailable.",
    describeError: (error) => `shown: ${(error as Error).message}`,
    ...overrides,
  };
  act(() =>
    root.render(
      <LocaleState identity={null} preferredLanguage={undefined}>
        <VaultAuthorizationDialog {...props} />
      </LocaleState>,
    ),
  );
  return props;
}

const byTestId = (id: string) => document.querySelector<HTMLElement>(`[data-testid="${id}"]`);

function type(id: string, value: string) {
  const input = byTestId(id) as HTMLInputElement;
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setter.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

const submit = async () => {
  await act(async () => {
    byTestId("vault-authorize")!.closest("form")!.dispatchEvent(new Event("submit", { bubbles: true, cancelable: true }));
  });
};

describe("vault authorization dialog", () => {
  it("asks for a password and calls nothing without one", async () => {
    const props = render();
    await submit();
    expect(byTestId("vault-authorization-error")?.textContent).toBe("Password is required");
    expect(props.onConfirm).not.toHaveBeenCalled();
  });

  it("empties every field before the confirmation settles, then closes and hands over", async () => {
    let settle: () => void = () => {};
    const onConfirm = vi.fn(() => new Promise<void>((resolve) => (settle = resolve)));
    const props = render({ onConfirm, factorEnabled: true });
    type("vault-password", "correct horse");
    type("vault-totp", "123456");
    await submit();
    expect(onConfirm).toHaveBeenCalledWith("correct horse", "123456", "");
    expect((byTestId("vault-password") as HTMLInputElement).value).toBe("");
    expect((byTestId("vault-totp") as HTMLInputElement).value).toBe("");
    expect(byTestId("vault-authorization-dialog")?.getAttribute("aria-busy")).toBe("true");
    await act(async () => {
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    expect(props.onOpenChange).not.toHaveBeenCalledWith(false);
    await act(async () => settle());
    expect(props.onOpenChange).toHaveBeenCalledWith(false);
    expect(props.onAuthorized).toHaveBeenCalledTimes(1);
  });

  it("has the password field empty on screen, and the dialog busy, when the confirmation starts", async () => {
    let seen: { field: string; busy: string | null } | undefined;
    const onConfirm = vi.fn(async () => {
      seen = {
        field: (byTestId("vault-password") as HTMLInputElement).value,
        busy: byTestId("vault-authorization-dialog")!.getAttribute("aria-busy"),
      };
    });
    render({ onConfirm });
    type("vault-password", "correct horse");
    await submit();
    expect(onConfirm).toHaveBeenCalledWith("correct horse", "", "");
    expect(seen).toEqual({ field: "", busy: "true" });
  });

  it("authorizes once: a second submission while the first runs calls nothing, whatever the field holds", async () => {
    let settle: () => void = () => {};
    const onConfirm = vi.fn(() => new Promise<void>((resolve) => (settle = resolve)));
    const props = render({ onConfirm });
    type("vault-password", "correct horse");
    await submit();
    // a password put into the field meanwhile (the field is disabled, but a script or filler can write it)
    type("vault-password", "correct horse");
    await submit();
    await submit();
    expect(onConfirm).toHaveBeenCalledTimes(1);
    await act(async () => settle());
    expect(props.onAuthorized).toHaveBeenCalledTimes(1);
  });

  it("shows the described error and stays open after a failure", async () => {
    const props = render({ onConfirm: vi.fn(async () => Promise.reject(new Error("vault authentication failed"))) });
    type("vault-password", "wrong");
    await submit();
    expect(byTestId("vault-authorization-error")?.textContent).toBe("shown: vault authentication failed");
    expect(props.onAuthorized).not.toHaveBeenCalled();
    expect((byTestId("vault-password") as HTMLInputElement).value).toBe("");
    // the next try goes where the focus is: back in the password field once it is enabled again
    expect(document.activeElement).toBe(byTestId("vault-password"));
  });

  it("during a known lockout sends nothing, keeps the typed password and counts the wait down until its line goes", async () => {
    let left: number | undefined = 3;
    const seconds = vi.spyOn(passwordLockout, "secondsLeft").mockImplementation(() => left);
    try {
      const props = render();
      type("vault-password", "correct horse");
      await submit();
      expect(props.onConfirm).not.toHaveBeenCalled();
      expect((byTestId("vault-password") as HTMLInputElement).value).toBe("correct horse");
      expect(byTestId("vault-authorization-error")?.textContent).toBe("Too many wrong passwords. Try again in 3 s.");
      left = 1;
      await act(() => new Promise((resolve) => setTimeout(resolve, 300)));
      expect(byTestId("vault-authorization-error")?.textContent).toBe("Too many wrong passwords. Try again in 1 s.");
      left = undefined;
      await act(() => new Promise((resolve) => setTimeout(resolve, 300)));
      expect(byTestId("vault-authorization-error")).toBeNull();
      await submit();
      expect(props.onConfirm).toHaveBeenCalledWith("correct horse", "", "");
    } finally {
      seconds.mockRestore();
    }
  });

  it("disables authorizing while the authenticator status is unknown", () => {
    render({ authorizationReady: false });
    expect(byTestId("vault-authorization-unavailable")?.textContent).toBe("Authenticator verification is unavailable.");
    expect((byTestId("vault-authorize") as HTMLButtonElement).disabled).toBe(true);
  });
});
