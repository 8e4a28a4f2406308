// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Router } from "wouter";
import { memoryLocation } from "wouter/memory-location";
import { TestProviders } from "../testing/test-providers";
import { getWalletSessionIdentitySnapshot, resetDesktopSession } from "../session/desktop-session";
import { installFakeService, type FakeService } from "../testing/fake-service";
import { WalletPhaseGate } from "./wallet-phase-gate";

const WALLET = {
  wallet_id: "a".repeat(32),
  wallet_name: "Main",
  velmorant_address: "velmo1qqq",
  wallet_identity_public_key: "aWRlbnRpdHk=",
  transaction_public_key: "dHJhbnNhY3Rpb24=",
  device_public_key: "ZGV2aWNl",
  wallet_kind: "full",
  capabilities: { can_unlock: true, can_sign: true, can_authenticate: true, can_bind_server: true, can_withdraw: true },
};

let native: Record<string, () => unknown>;
let invoke: ReturnType<typeof vi.fn>;
let service: FakeService;

function renderGate(path: string) {
  const location = memoryLocation({ path, record: true });
  render(
    <TestProviders>
      <Router hook={location.hook}>
        <WalletPhaseGate>
          <p data-testid="screens">screens</p>
        </WalletPhaseGate>
      </Router>
    </TestProviders>,
  );
  return location;
}

beforeEach(() => {
  native = {
    list_local_wallets: () => [WALLET],
    security_status: () => ({ state: "UNLOCKED" }),
    get_public_wallet_info: () => WALLET,
    bind_server_wallet: () => null,
    sign_auth_challenge: () => ({ signature: "c2lnbmF0dXJl" }),
  };
  invoke = vi.fn(async (command: string) => {
    const answer = native[command];
    if (answer === undefined) throw `unknown command ${command}`;
    return answer();
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn(async () => () => {}) };
  service = installFakeService();
  service.on("POST /api/auth/register", { body: { walletId: "6f1c2d3e-0000-4000-8000-000000000001", deviceId: "dev-1" } });
  service.on("POST /api/auth/challenge", { body: { challengeId: "c1", challenge: "Y2hhbGxlbmdl" } });
  service.on("POST /api/auth/session/revoke", { body: {} });
});

afterEach(() => {
  cleanup();
  resetDesktopSession();
  delete window.__VELMORANT_HOST__;
});

describe("wallet-phase gate", () => {
  it("sends a user without wallets from / to the setup page", async () => {
    native.list_local_wallets = () => [];
    const location = renderGate("/");
    await waitFor(() => expect(location.history.at(-1)).toBe("/wallet-setup"));
    expect(await screen.findByTestId("screens")).toBeTruthy();
    expect(invoke).not.toHaveBeenCalledWith("security_status", expect.anything());
  });

  it("sends a locked wallet at /send to the setup page and drops the service session", async () => {
    native.security_status = () => ({ state: "LOCKED" });
    const location = renderGate("/send");
    await waitFor(() => expect(location.history.at(-1)).toBe("/wallet-setup"));
    expect(getWalletSessionIdentitySnapshot()).toBeNull();
  });

  it("shows the hold screen on a 423 hold, and its retry runs the whole check again", async () => {
    service.on("POST /api/auth/authenticate", { status: 423, body: { code: "WALLET_SECURITY_HOLD", error: "held" } });
    const location = renderGate("/");
    expect(await screen.findByText("Wallet temporarily restricted")).toBeTruthy();
    expect(screen.queryByTestId("screens")).toBeNull();
    const listed = invoke.mock.calls.filter(([command]) => command === "list_local_wallets").length;

    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await waitFor(() =>
      expect(invoke.mock.calls.filter(([command]) => command === "list_local_wallets").length).toBe(listed + 1),
    );
    expect(location.history.at(-1)).toBe("/");
  });

  it("shows the failure card when the native side fails, and manage leads to the setup page", async () => {
    native.list_local_wallets = () => {
      throw "security core unavailable";
    };
    const location = renderGate("/receive");
    expect(await screen.findByRole("heading", { name: "Authentication unsuccessful" })).toBeTruthy();
    expect(screen.getByText("Access could not be confirmed. Please try again.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Manage native wallet vault" }));
    expect(location.history.at(-1)).toBe("/wallet-setup");
    expect(await screen.findByTestId("screens")).toBeTruthy();
  });

  // A vault file the core cannot read fails the first check: the first screen names the file and
  // the way on (with the data folder under it, whole and left to right, when the host can say
  // where it is), not an access refusal.
  const FOLDER = "/home/ana/.local/share/systems.quorvast.velmorant";
  const NO_PATH_COMMAND = "plugin:path|resolve_directory is not supported by this host";
  it.each([
    [
      "en-US",
      "serialization error: EOF while parsing a string at line 1 column 104",
      FOLDER,
      "Local wallets cannot be opened",
      "The vault file velmorant-vault.json is damaged, so no wallet on this computer can be opened, created or restored. " +
        "Nothing in the file was changed. To go on, move the file out of the Velmorant data folder (shown below) and keep it, " +
        "then restore each wallet from its recovery words or a backup.",
    ],
    [
      "en-US",
      "storage error: Die Datei ist zu groß (os error 27)",
      null,
      "Local wallets cannot be opened",
      "The vault file velmorant-vault.json is damaged, so no wallet on this computer can be opened, created or restored. " +
        "Nothing in the file was changed. To go on, move the file out of the Velmorant data folder and keep it, " +
        "then restore each wallet from its recovery words or a backup.",
    ],
    [
      "ar",
      "serialization error: EOF while parsing a string at line 1 column 104",
      FOLDER,
      "لا يمكن فتح المحافظ المحلية",
      "ملف الخزنة velmorant-vault.json تالف، لذا لا يمكن على هذا الحاسوب فتح أي محفظة أو إنشاؤها أو استردادها. لم يُغيَّر شيء في الملف. " +
        "للمتابعة، انقل الملف خارج مجلد بيانات Velmorant (أدناه) واحتفظ به، ثم استرد كل محفظة من عبارة الاسترداد الخاصة بها أو من نسخة احتياطية.",
    ],
  ])("in %s, a vault failing with %j is told on the first screen (folder %s)", async (locale, failure, folder, title, body) => {
    window.localStorage.setItem("velmorant-locale", locale);
    native.list_local_wallets = () => {
      throw failure;
    };
    native["plugin:path|resolve_directory"] = () => {
      if (folder === null) throw NO_PATH_COMMAND;
      return folder;
    };
    try {
      renderGate("/");
      expect(await screen.findByRole("heading", { name: title })).toBeTruthy();
      await waitFor(() => expect(screen.getByText(body)).toBeTruthy());
      if (folder === null) expect(screen.queryByTestId("folder-path")).toBeNull();
      else {
        const path = screen.getByTestId("folder-path");
        expect(path.textContent).toBe(folder);
        expect(path.getAttribute("dir")).toBe("ltr");
      }
      // still the retry and the way to the wallet list
      expect(screen.getAllByRole("button")).toHaveLength(2);
      expect(invoke).toHaveBeenCalledWith("plugin:path|resolve_directory", { directory: 14 });
    } finally {
      window.localStorage.removeItem("velmorant-locale");
    }
  });
});
