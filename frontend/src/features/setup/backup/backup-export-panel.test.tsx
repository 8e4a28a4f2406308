// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { downloadText } from "../../../lib/download-text";
import type { HostEvent } from "../../../native-bridge/host";
import { TestProviders } from "../../../testing/test-providers";
import { BackupExportPanel } from "./backup-export-panel";

vi.mock("../../../lib/download-text", () => ({ downloadText: vi.fn() }));

const BACKUP = "Backup-Staple-Horse-9";
const VAULT = "Vault-Horse-Battery-7";

let invoke: ReturnType<typeof vi.fn>;
let exportAnswer: () => Promise<unknown>;

beforeEach(() => {
  exportAnswer = async () => '{"version":1}';
  invoke = vi.fn(async (command: string) => {
    if (command === "export_portable_backup") return exportAnswer();
    if (command === "get_public_wallet_info") throw "wallet is locked";
    return null;
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() };
  vi.mocked(downloadText).mockClear();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function show() {
  render(
    <TestProviders>
      <BackupExportPanel wallet={{ wallet_id: "w-1", wallet_name: "Savings" }} />
    </TestProviders>,
  );
}

async function type(label: string, value: string) {
  await userEvent.click(screen.getByLabelText(label));
  await userEvent.paste(value);
}

const button = () => screen.getByRole("button", { name: "Download Encrypted Backup" }) as HTMLButtonElement;
const fields = () => ["New backup encryption password", "Confirm backup password", "Vault Password"].map(
  (label) => (screen.getByLabelText(label) as HTMLInputElement).value,
);

describe("backup export panel", () => {
  it("asks for the vault password and passes it with the backup password, the fields emptied while the command runs", async () => {
    show();
    await type("New backup encryption password", BACKUP);
    await type("Confirm backup password", BACKUP);
    expect(button().disabled).toBe(true); // no vault password yet
    await type("Vault Password", VAULT);
    expect(button().disabled).toBe(false);
    let answer!: (backup: string) => void;
    exportAnswer = () => new Promise((resolve) => (answer = resolve));
    await userEvent.click(button());
    expect(fields()).toEqual(["", "", ""]);
    await waitFor(() => expect(answer).toBeDefined());
    answer('{"version":1}');
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith("export_portable_backup", {
        backupPassword: BACKUP,
        passwordConfirmation: BACKUP,
        vaultPassword: VAULT,
      }),
    );
    await waitFor(() => expect(downloadText).toHaveBeenCalledTimes(1));
    expect(vi.mocked(downloadText).mock.calls[0]!.slice(1)).toEqual(['{"version":1}', "application/json"]);
    expect(screen.queryByRole("alert")).toBeNull();
    // no file reported written (a save dialog cancelled): what was typed is there for another try
    expect(fields()).toEqual([BACKUP, BACKUP, VAULT]);
  });

  it("says where the host saved the file once it is written, and nothing for a save not reported", async () => {
    const listeners = new Map<string, (event: HostEvent) => void>();
    window.__VELMORANT_HOST__ = {
      invoke,
      listen: vi.fn(async (name: string, handler: (event: HostEvent) => void) => {
        listeners.set(name, handler);
        return () => void listeners.delete(name);
      }),
    };
    const hear = (path: string) => listeners.get("native-download-saved")!({ event: "native-download-saved", id: 1, payload: path });
    show();
    await waitFor(() => expect(listeners.has("native-download-saved")).toBe(true));
    // a file saved before this panel handed one over is not this panel's
    hear("/home/user/Documents/other.json");
    await type("New backup encryption password", BACKUP);
    await type("Confirm backup password", BACKUP);
    await type("Vault Password", VAULT);
    await userEvent.click(button());
    await waitFor(() => expect(downloadText).toHaveBeenCalledTimes(1));
    expect(screen.queryByTestId("backup-saved")).toBeNull();
    expect(fields()).toEqual([BACKUP, BACKUP, VAULT]);
    hear("/home/user/Documents/savings.json");
    expect((await screen.findByTestId("backup-saved")).textContent).toBe("Backup saved to \u2066/home/user/Documents/savings.json\u2069.");
    // the file is written: the passwords typed for it leave the fields
    await waitFor(() => expect(fields()).toEqual(["", "", ""]));
  });

  // every refusal keeps what was typed; a refused vault password is focused and chosen, to be typed over
  it.each([
    ["a wrong vault password as at unlock", "vault authentication failed", /^Incorrect vault password\.$/, true],
    ["a lockout as at unlock", "security hold is active", /^Too many wrong passwords\. Try again in (a moment|\d+ s)\.$/, true],
    ["another native failure text as it comes", "security core unavailable", /^security core unavailable$/, false],
    ["the card's text for a failure without one", "", /^Backup export failed$/, false],
  ])("shows %s", async (_label, rejection, shown, vaultRefused) => {
    exportAnswer = async () => Promise.reject(rejection);
    show();
    await type("New backup encryption password", BACKUP);
    await type("Confirm backup password", BACKUP);
    await type("Vault Password", "wrong password");
    await userEvent.click(button());
    expect((await screen.findByRole("alert")).textContent).toMatch(shown);
    expect(fields()).toEqual([BACKUP, BACKUP, "wrong password"]);
    if (vaultRefused) {
      const vault = screen.getByLabelText("Vault Password") as HTMLInputElement;
      expect(document.activeElement).toBe(vault);
      expect([vault.selectionStart, vault.selectionEnd]).toEqual([0, "wrong password".length]);
    }
    expect(downloadText).not.toHaveBeenCalled();
  });
});
