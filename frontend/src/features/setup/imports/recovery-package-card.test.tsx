// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TestProviders } from "../../../testing/test-providers";
import { RecoveryPackageCard } from "./recovery-package-card";

const PACKAGE = '{"version":1}';
const KEY = "K".repeat(43) + "=";
const GOOD = "Package-Horse-5";

let invoke: ReturnType<typeof vi.fn>;
let importAnswer: () => Promise<unknown>;

beforeEach(() => {
  importAnswer = async () => null;
  invoke = vi.fn(async (command: string) => {
    if (command === "import_recovery_package") return importAnswer();
    if (command === "get_public_wallet_info") throw "wallet is locked";
    if (command === "list_local_wallets") return [];
    return null;
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() };
  vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("offline"))));
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function show() {
  const props = { onRestored: vi.fn(), resetSession: vi.fn() };
  render(
    <TestProviders>
      <RecoveryPackageCard {...props} />
    </TestProviders>,
  );
  return props;
}

async function pasteInto(label: string, value: string) {
  await userEvent.click(screen.getByLabelText(label));
  await userEvent.paste(value);
}

async function decryptWith(password: string) {
  await pasteInto("Recovery Package", PACKAGE);
  await pasteInto("Recovery Key (local only)", KEY);
  await userEvent.click(screen.getByRole("button", { name: "Decrypt & Restore Locally" }));
  const dialog = await screen.findByRole("dialog");
  const field = dialog.querySelector<HTMLInputElement>('input[type="password"]')!;
  expect(field.getAttribute("aria-label")).toBe("Choose a new local vault password (12+ characters)");
  const confirm = screen.getByRole("button", { name: "Confirm" }) as HTMLButtonElement;
  return { dialog, field, confirm, password };
}

describe("recovery package card", () => {
  it("without a session lists nothing and offers no download", () => {
    show();
    expect(screen.queryByText("Encrypted packages stored on this account:")).toBeNull();
    expect(screen.queryByRole("button", { name: "Download Package" })).toBeNull();
    expect((screen.getByRole("button", { name: "Decrypt & Restore Locally" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("decrypts a pasted package under a new password that meets the policy", async () => {
    const props = show();
    const { field, confirm } = await decryptWith(GOOD);
    await userEvent.type(field, "short-password");
    expect(confirm.disabled).toBe(true);
    await userEvent.clear(field);
    await userEvent.paste(GOOD);
    expect(confirm.disabled).toBe(false);
    await userEvent.click(confirm);
    expect(await screen.findByText("Wallet restored locally. The server never received the Recovery Key.")).toBeTruthy();
    expect(invoke.mock.calls.find(([name]) => name === "import_recovery_package")![1]).toEqual({
      package: PACKAGE,
      recoveryKey: KEY,
      localPassword: GOOD,
      walletName: "Recovered Wallet",
    });
    expect(props.resetSession).toHaveBeenCalledTimes(1);
    expect(props.onRestored).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a wrong key in the page's language", () => Promise.reject("vault authentication failed"), /^Incorrect Recovery Key\.$/],
    ["the lockout as at unlock", () => Promise.reject("security hold is active"), /^Too many wrong passwords\. Try again in (a moment|\d+ s)\.$/],
    ["an error's message", () => Promise.reject(new Error("portable backup already exists locally")), /^portable backup already exists locally$/],
    ["the fallback", () => Promise.reject(undefined), /^Recovery failed$/],
  ])("a failed decryption shows %s", async (_name, answer, shown) => {
    importAnswer = answer;
    const props = show();
    const { field } = await decryptWith(GOOD);
    await userEvent.click(field);
    await userEvent.paste(GOOD);
    await userEvent.keyboard("{Enter}");
    await waitFor(() => expect(screen.getByTestId("recovery-package-status").textContent).toMatch(shown));
    expect(props.onRestored).not.toHaveBeenCalled();
  });

  it("a dismissed password dialog asks for a password and sends nothing", async () => {
    show();
    await decryptWith(GOOD);
    await userEvent.keyboard("{Escape}");
    expect(await screen.findByText("A 12+ character vault password is required")).toBeTruthy();
    expect(invoke.mock.calls.some(([name]) => name === "import_recovery_package")).toBe(false);
  });
});
