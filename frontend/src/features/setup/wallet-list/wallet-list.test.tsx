// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { TestProviders } from "../../../testing/test-providers";
import { WalletList } from "./wallet-list";

const PASSWORD = "Correct-Horse-1";

function walletRecord(index: number, overrides: Record<string, unknown> = {}) {
  return {
    wallet_id: index.toString(16).padStart(32, "0"),
    wallet_name: `Wallet ${index + 1}`,
    wallet_kind: "full",
    backup_verified: true,
    device_public_key: "k",
    ...overrides,
  };
}

let invoke: ReturnType<typeof vi.fn>;
let wallets: Array<Record<string, unknown>>;
let open: Record<string, unknown> | null;
/** The page's clock: each test starts an hour after the last, so no lockout the page counted runs into it. */
let clock = 1_700_000_000_000;
const later = (ms: number) => void (clock += ms);

beforeEach(() => {
  later(3_600_000);
  vi.spyOn(Date, "now").mockImplementation(() => clock);
  wallets = [];
  open = null;
  invoke = vi.fn(async (command: string, args?: { walletId?: string; password?: string }) => {
    switch (command) {
      case "list_local_wallets":
        return wallets;
      case "get_public_wallet_info":
        if (open === null) throw "wallet is locked";
        return open;
      case "unlock_wallet":
        if (args?.password !== PASSWORD) throw "vault authentication failed";
        open = wallets.find((w) => w.wallet_id === args.walletId) ?? null;
        return open;
      case "remove_local_wallet":
        if (args?.password !== PASSWORD && args?.password !== "") throw "vault authentication failed";
        wallets = wallets.filter((w) => w.wallet_id !== args.walletId);
        if (open?.wallet_id === args.walletId) open = null;
        return null;
      case "lock_wallet":
        open = null;
        return null;
      default:
        return null;
    }
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() };
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function show(props: Partial<Parameters<typeof WalletList>[0]> = {}) {
  const handlers = { onUnlocked: vi.fn(async () => {}), resetSession: vi.fn(), onWalletCountChanged: vi.fn() };
  render(
    <TestProviders>
      <WalletList {...handlers} {...props} />
    </TestProviders>,
  );
  return { ...handlers, ...props };
}

const calls = (command: string) => invoke.mock.calls.filter(([name]) => name === command);

describe("wallet list", () => {
  it("pages seven wallets: 1–6 / 7, then 7–7 / 7 with the position 07", async () => {
    wallets = Array.from({ length: 7 }, (_, i) => walletRecord(i));
    const { onWalletCountChanged } = show();
    await waitFor(() => expect(screen.getByTestId("wallet-range").textContent).toBe("1–6 / 7 Local Wallets"));
    expect(onWalletCountChanged).toHaveBeenCalledWith(7);
    expect(screen.getByText("1 / 2")).toBeTruthy();
    expect(screen.getAllByTestId("wallet-card")).toHaveLength(6);
    expect((screen.getByRole("button", { name: "Previous page" }) as HTMLButtonElement).disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Next page" }));
    expect(screen.getByTestId("wallet-range").textContent).toBe("7–7 / 7 Local Wallets");
    expect(screen.getByTestId("wallet-position").textContent).toBe("07");
    expect((screen.getByRole("button", { name: "Next page" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("expanding a card hides the others and the header; unlocking empties the field at once", async () => {
    wallets = [walletRecord(0), walletRecord(1)];
    const { onUnlocked, resetSession } = show();
    const [first] = await screen.findAllByRole("button", { name: "Open Wallet" });
    await userEvent.click(first!);
    expect(screen.getAllByTestId("wallet-card")).toHaveLength(1);
    expect(screen.queryByTestId("wallet-range")).toBeNull();
    const field = document.getElementById(`unlock-${wallets[0]!.wallet_id}`) as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    const unlock = screen.getByRole("button", { name: "Unlock Wallet" }) as HTMLButtonElement;
    await userEvent.type(field, "x".repeat(11));
    expect(unlock.disabled).toBe(true);
    await userEvent.type(field, "{Enter}");
    expect(calls("unlock_wallet")).toHaveLength(0);
    await userEvent.clear(field);
    await userEvent.type(field, "Wrong-Horse-12");
    await userEvent.click(unlock);
    // the core's text in the user's language, in the card under its field
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Incorrect vault password."));
    const alert = screen.getByRole("alert");
    expect(screen.getByTestId("wallet-card").contains(alert)).toBe(true);
    expect(field.getAttribute("aria-describedby")).toBe(alert.id);
    expect(field.value).toBe("");
    expect(resetSession).not.toHaveBeenCalled();
    // the second's wait after a wrong password has passed
    later(1_000);
    await userEvent.type(field, `${PASSWORD}{Enter}`);
    await waitFor(() => expect(onUnlocked).toHaveBeenCalledTimes(1));
    expect(calls("unlock_wallet").at(-1)![1]).toEqual({ walletId: wallets[0]!.wallet_id, password: PASSWORD });
    expect(resetSession).toHaveBeenCalledTimes(1);
    expect(await screen.findByText("Active")).toBeTruthy();
    expect(screen.getByRole("button", { name: /Enter Cockpit/ })).toBeTruthy();
  });

  it("during a lockout the typed password stays and nothing is sent; the line counts the seconds down and goes when the wait ends", async () => {
    wallets = [walletRecord(0)];
    const { onUnlocked } = show();
    await userEvent.click(await screen.findByRole("button", { name: "Open Wallet" }));
    const field = screen.getByLabelText("Vault Password") as HTMLInputElement;
    // a refusal while the page knows of no wait: the core's lockout, sent password gone from the field
    invoke.mockImplementationOnce(async () => {
      throw "security hold is active";
    });
    await userEvent.type(field, `${PASSWORD}{Enter}`);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Too many wrong passwords. Try again in a moment."));
    expect(field.value).toBe("");
    // two wrong passwords, the second after the first one's second: a wait of four seconds
    for (const [wrong, wait] of [[1, 1_000], [2, 0]] as const) {
      await userEvent.type(field, "Wrong-Horse-12{Enter}");
      await waitFor(() => expect(calls("unlock_wallet")).toHaveLength(1 + wrong));
      await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Incorrect vault password."));
      later(wait);
    }
    const sent = calls("unlock_wallet").length;
    await userEvent.type(field, `${PASSWORD}{Enter}`);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Too many wrong passwords. Try again in 4 s."));
    expect(field.value).toBe(PASSWORD);
    later(2_000);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Too many wrong passwords. Try again in 2 s."));
    later(2_000);
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(calls("unlock_wallet")).toHaveLength(sent);
    expect(field.value).toBe(PASSWORD);
    await userEvent.type(field, "{Enter}");
    await waitFor(() => expect(onUnlocked).toHaveBeenCalledTimes(1));
    expect(calls("unlock_wallet").at(-1)![1]).toEqual({ walletId: wallets[0]!.wallet_id, password: PASSWORD });
  });

  it("a failing after-unlock step is shown and leaves the wallet unlocked", async () => {
    wallets = [walletRecord(0)];
    show({ onUnlocked: vi.fn(async () => Promise.reject(new Error("Access could not be confirmed. Please try again."))) });
    await userEvent.click(await screen.findByRole("button", { name: "Open Wallet" }));
    await userEvent.type(screen.getByLabelText("Vault Password"), `${PASSWORD}{Enter}`);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Access could not be confirmed. Please try again."));
    expect(open).not.toBeNull();
  });

  it.each([
    ["declined", false, 0],
    ["accepted", true, 1],
  ])("removal confirmation %s", async (_name, answer, removals) => {
    wallets = [walletRecord(0, { wallet_name: "Savings" }), walletRecord(1)];
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(answer);
    const { resetSession } = show();
    await userEvent.click((await screen.findAllByRole("button", { name: "Open Wallet" }))[0]!);
    await userEvent.click(screen.getByRole("button", { name: "Manage Wallet" }));
    const field = screen.getByLabelText("Password required to remove locally") as HTMLInputElement;
    await userEvent.type(field, PASSWORD);
    await userEvent.click(screen.getByRole("button", { name: "Remove local wallet" }));
    expect(confirm).toHaveBeenCalledWith(
      "Remove “Savings” from this computer? Server history remains. Continue only after verifying the recovery backup.",
    );
    await waitFor(() => expect(calls("remove_local_wallet")).toHaveLength(removals));
    if (removals === 1) {
      expect(calls("remove_local_wallet")[0]![1]).toEqual({ walletId: walletRecord(0).wallet_id, password: PASSWORD });
      await waitFor(() => expect(screen.getByTestId("wallet-range").textContent).toBe("1–1 / 1 Local Wallets"));
      expect(resetSession).toHaveBeenCalledTimes(1);
    } else {
      expect(field.value).toBe(PASSWORD);
    }
  });

  it("a failed removal clears the typed password too", async () => {
    wallets = [walletRecord(0)];
    vi.spyOn(window, "confirm").mockReturnValue(true);
    show();
    await userEvent.click(await screen.findByRole("button", { name: "Open Wallet" }));
    await userEvent.click(screen.getByRole("button", { name: "Manage Wallet" }));
    const field = screen.getByLabelText("Password required to remove locally") as HTMLInputElement;
    await userEvent.type(field, "Wrong-Horse-12");
    await userEvent.click(screen.getByRole("button", { name: "Remove local wallet" }));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Incorrect vault password."));
    expect(field.value).toBe("");
  });

  it("an unverified full wallet cannot be removed; a watch-only one is removed without a password", async () => {
    wallets = [walletRecord(0, { backup_verified: false }), walletRecord(1, { wallet_kind: "watch_only", wallet_name: "Tracker" })];
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const { onWalletCountChanged } = show();
    const [unverified, watch] = await screen.findAllByTestId("wallet-card");
    expect(unverified!.textContent).toContain("Backup not verified");
    expect(watch!.textContent).toContain("Watch-Only");
    await userEvent.click(screen.getAllByRole("button", { name: "Open Wallet" })[0]!);
    await userEvent.click(screen.getByRole("button", { name: "Manage Wallet" }));
    await userEvent.type(screen.getByLabelText("Password required to remove locally"), PASSWORD);
    expect((screen.getByRole("button", { name: "Remove local wallet" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("Verify the recovery backup before local removal is permitted.")).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Close" }));
    await userEvent.click(screen.getAllByRole("button", { name: "Open Wallet" })[1]!);
    expect(screen.getByRole("button", { name: "Open Monitoring" })).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Manage Wallet" }));
    expect(screen.queryByLabelText("Password required to remove locally")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Remove local wallet" }));
    await waitFor(() => expect(onWalletCountChanged).toHaveBeenLastCalledWith(1));
    expect(calls("remove_local_wallet")[0]![1]).toEqual({ walletId: walletRecord(1).wallet_id, password: "" });
  });

  // A vault file the core cannot read (cut short, or larger than it reads) fails every listing: the
  // list names the file, says it was left as it is and how to go on, instead of the core's text.
  it.each([
    ["cut short", "serialization error: invalid JSON at byte 1729: unterminated string"],
    ["over the size limit", "storage error: File too large (os error 27)"],
    // under de_DE the system's own words follow the locale; the error number does not
    ["over the size limit, told in German by the system", "storage error: Die Datei ist zu groß (os error 27)"],
  ])("a damaged vault file (%s) is told with the way on", async (_name, failure) => {
    invoke.mockImplementation(async (command: string) => {
      if (command === "list_local_wallets") throw failure;
      return null;
    });
    show();
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toBe(
      "The vault file velmorant-vault.json is damaged, so no wallet on this computer can be opened, created or restored. " +
        "Nothing in the file was changed. To go on, move the file out of the Velmorant data folder and keep it, " +
        "then restore each wallet from its recovery words or a backup.",
    );
    expect(alert.textContent).not.toContain("serialization error");
  });

  it("a damaged vault file's text names the data folder once the host has said where it is", async () => {
    const folder = "/home/ana/.local/share/systems.quorvast.velmorant";
    invoke.mockImplementation(async (command: string, args?: unknown) => {
      if (command === "list_local_wallets") throw "serialization error: EOF while parsing a string at line 1 column 104";
      if (command === "plugin:path|resolve_directory" && JSON.stringify(args) === '{"directory":14}') return folder;
      return null;
    });
    show();
    await waitFor(() => expect(screen.getByTestId("folder-path").textContent).toBe(folder));
    expect(screen.getByRole("alert").textContent).toContain("move the file out of the Velmorant data folder (shown below) and keep it");
    expect(screen.getByRole("alert").textContent).not.toContain(folder);
  });

  it("an unlock refused because the key is in another keyring says how to open the wallet, offering no restore", async () => {
    const failure = "this wallet's key is in a keyring other than the default one; make that keyring the default again to open the wallet";
    const shown =
      "This wallet's key is in a keyring other than the default one, so the wallet cannot be opened. " +
      "Make that keyring the default again in the system's keyring manager, then open the wallet. Nothing needs to be restored.";
    wallets = [walletRecord(0)];
    show();
    await userEvent.click(await screen.findByRole("button", { name: "Open Wallet" }));
    invoke.mockImplementationOnce(async () => {
      throw failure;
    });
    await userEvent.type(screen.getByLabelText("Vault Password"), `${PASSWORD}{Enter}`);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(shown));
  });

  // Each keyring that stands in the way is named as what it is, and a key no keyring holds sends
  // the user to the recovery words in the page's own words.
  it.each([
    [
      "this wallet's key is missing from the operating-system keyring; restore the wallet from its recovery words",
      "This wallet's key is no longer in any keyring on this computer, so the wallet cannot be opened. Restore the wallet from its recovery words.",
    ],
    [
      "local operating-system protection is unavailable: the key is in a locked keyring other than the default one",
      "This wallet's key is in a locked keyring other than the default one, so the wallet cannot be opened. " +
        "In the system's keyring manager, unlock that keyring and make it the default again, then open the wallet. Nothing needs to be restored.",
    ],
    [
      "local operating-system protection is unavailable: there is no default keyring",
      "The system has no default keyring, so wallet keys can be neither read nor stored. " +
        "In the system's keyring manager, make the keyring that holds your wallet keys the default one (or create one), then try again.",
    ],
  ])("an unlock refused with %j is told as %j", async (failure, shown) => {
    wallets = [walletRecord(0)];
    show();
    await userEvent.click(await screen.findByRole("button", { name: "Open Wallet" }));
    invoke.mockImplementationOnce(async () => {
      throw failure;
    });
    await userEvent.type(screen.getByLabelText("Vault Password"), `${PASSWORD}{Enter}`);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(shown));
  });

  it("an unlock the keyring refuses says the system keyring must be unlocked; other failures keep their text", async () => {
    wallets = [walletRecord(0)];
    show();
    await userEvent.click(await screen.findByRole("button", { name: "Open Wallet" }));
    const field = screen.getByLabelText("Vault Password");
    invoke.mockImplementationOnce(async () => {
      throw "local operating-system protection is unavailable";
    });
    await userEvent.type(field, `${PASSWORD}{Enter}`);
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toBe(
        "Local operating-system protection is unavailable: the system keyring must be unlocked. " +
          "Unlock it (or sign out and back in), then try again.",
      ),
    );
    invoke.mockImplementationOnce(async () => {
      throw "vault format is unsupported";
    });
    await userEvent.type(field, `${PASSWORD}{Enter}`);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("vault format is unsupported"));
  });

  it("Lock Vault locks, drops the session and re-reads the list", async () => {
    wallets = [walletRecord(0)];
    open = wallets[0]!;
    const { resetSession } = show();
    await userEvent.click(await screen.findByRole("button", { name: "Open Wallet" }));
    await userEvent.click(screen.getByRole("button", { name: "Manage Wallet" }));
    expect(screen.getByRole("heading", { name: "Export Portable Backup" })).toBeTruthy();
    await userEvent.click(screen.getByRole("button", { name: "Lock Vault" }));
    await waitFor(() => expect(screen.queryByText("Active")).toBeNull());
    expect(resetSession).toHaveBeenCalledTimes(1);
    expect(screen.getByLabelText("Vault Password")).toBeTruthy();
  });
});
