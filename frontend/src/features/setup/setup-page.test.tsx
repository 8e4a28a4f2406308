// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { waitFor } from "@testing-library/react";
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LOCALE_STORAGE_KEY } from "../../i18n/locales";
import { TestProviders } from "../../testing/test-providers";
import { SetupPage, type SetupEnvironment } from "./setup-page";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const wallet = { wallet_id: "a".repeat(32), device_public_key: "k", wallet_kind: "full" };

let container: HTMLElement;
let root: Root;
let invoke: ReturnType<typeof vi.fn>;

function environment(overrides: Partial<SetupEnvironment> = {}): SetupEnvironment {
  return {
    path: "/wallet-setup",
    navigate: vi.fn(),
    native: true,
    canCreateWallet: true,
    getSession: vi.fn(async () => ({})),
    resetSession: vi.fn(),
    ...overrides,
  };
}

function nativeAnswers(wallets: unknown[], open: unknown) {
  invoke.mockImplementation(async (command: string) => {
    if (command === "list_local_wallets") return wallets;
    if (command === "get_public_wallet_info") {
      if (open === null) throw "wallet is locked";
      return open;
    }
    return null;
  });
}

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  invoke = vi.fn(async () => null);
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() };
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
});

async function render(env: SetupEnvironment, existingOnly = false, providers = false) {
  const panel = ({ explicitEnrollment }: { explicitEnrollment: boolean }) => (
    <p data-testid="authenticator-panel">{explicitEnrollment ? "explicit" : "sign-in"}</p>
  );
  const page = <SetupPage environment={env} renderAuthenticator={panel} existingOnly={existingOnly} />;
  await act(async () => root.render(providers ? <TestProviders>{page}</TestProviders> : page));
}

const cardTitles = () => [...container.querySelectorAll('[data-testid="setup-menu"] h2')].map((h) => h.textContent);
const textOf = () => container.textContent ?? "";

describe("setup page", () => {
  it.each([
    ["no wallet", [], null, true, false, ["Create New Wallet", "Restore Wallet", "Import Backup"]],
    ["no wallet, creation not allowed", [], null, false, false, ["Restore Wallet", "Import Backup"]],
    ["reduced form", [], null, true, true, ["Restore Wallet", "Import Backup"]],
    [
      "a locked wallet",
      [wallet],
      null,
      true,
      false,
      ["Open Existing Wallet", "Create New Wallet", "Restore Wallet", "Import Backup"],
    ],
  ])("%s: the menu shows %j", async (_name, wallets, open, canCreateWallet, existingOnly, titles) => {
    nativeAnswers(wallets, open);
    await render(environment({ canCreateWallet }), existingOnly);
    expect(cardTitles()).toEqual(titles);
    expect(textOf()).toContain("Secure Hardware Interface");
    expect(container.querySelector('[role="img"]')!.getAttribute("aria-label")).toBe("Velmorant");
  });

  it("opens the wallet list for an open wallet with a session", async () => {
    nativeAnswers([wallet], wallet);
    await render(environment());
    expect(container.querySelector("h2")!.textContent).toBe("1–1 / 1 Local Wallets");
    // the screen's one title, as on every other screen
    expect([...container.querySelectorAll("h1")].map((h) => h.textContent)).toEqual(["Open Existing Wallet"]);
    expect(container.querySelector(".qor-setup-content")!.className).toContain("max-w-[1120px]");
    expect(container.querySelector(".qor-setup-back")!.textContent).toBe(" BACK TO MENU");
  });

  it("shows the authenticator when the session needs the factor", async () => {
    nativeAnswers([wallet], wallet);
    const totpRequired = { details: { payload: { code: "TOTP_REQUIRED" } } };
    await render(environment({ getSession: vi.fn(async () => Promise.reject(totpRequired)) }));
    expect(container.querySelector('[data-testid="authenticator-panel"]')!.textContent).toBe("sign-in");
    expect(container.querySelector(".qor-setup-back")).toBeNull();
  });

  it("a menu card selects its mode and the back link returns", async () => {
    nativeAnswers([], null);
    await render(environment());
    const create = [...container.querySelectorAll("button")].find((b) => b.textContent === "Create New Wallet")!;
    await act(async () => create.click());
    expect(container.querySelector("#create-wallet-name")).not.toBeNull();
    expect(container.querySelector(".qor-setup-logo")!.getAttribute("class")).toContain("qor-creation-recovery-logo");
    await act(async () => container.querySelector<HTMLButtonElement>(".qor-setup-back")!.click());
    expect(cardTitles()).toContain("Create New Wallet");
  });

  it.each([
    ["Restore Wallet", ["Restore Wallet", "Encrypted Recovery Package"]],
    ["Import Backup", ["Import Backup"]],
  ])("%s shows its cards with the OR divider", async (card, titles) => {
    nativeAnswers([], null);
    await render(environment());
    const choice = [...container.querySelectorAll("button")].find((b) => b.textContent === card)!;
    await act(async () => choice.click());
    expect([...container.querySelectorAll("section h2")].map((h) => h.textContent)).toEqual(titles);
    expect(container.querySelector('[role="separator"]')!.textContent).toBe("OR");
  });

  it("the watch-only link of the import mode opens the watch-only card", async () => {
    nativeAnswers([], null);
    await render(environment());
    const importCard = [...container.querySelectorAll("button")].find((b) => b.textContent === "Import Backup")!;
    await act(async () => importCard.click());
    const link = [...container.querySelectorAll("button")].find((b) => b.textContent === "Import Watch-Only Wallet")!;
    await act(async () => link.click());
    expect([...container.querySelectorAll("section h2")].map((h) => h.textContent)).toEqual(["Watch-only Wallet"]);
    expect(container.querySelector<HTMLSelectElement>("#watch-network")!.value).toBe("regtest");
  });

  it("outside the desktop window shows only the native-wallet card and calls nothing", async () => {
    const env = environment({ native: false });
    await render(env);
    expect(container.querySelector("h2")!.textContent).toBe("Native Wallet Required");
    expect(textOf()).toContain("unavailable in browser preview");
    expect(invoke).not.toHaveBeenCalled();
    expect(env.getSession).not.toHaveBeenCalled();
  });

  describe("in the user's language", () => {
    afterEach(() => localStorage.clear());

    /** The page in the locale, once the locale's texts have arrived. */
    async function renderIn(locale: string, wallets: unknown[], open: unknown, ready: () => boolean) {
      localStorage.setItem(LOCALE_STORAGE_KEY, locale);
      nativeAnswers(wallets, open);
      await render(environment(), false, true);
      // the locale's texts arrive with its chunk (waitFor lets the provider's update through act)
      await waitFor(() => expect(ready()).toBe(true));
    }

    it.each([
      ["ar", "فتح محفظة موجودة", "المحافظ المحلية"],
      ["fa", "باز کردن کیف پول موجود", null],
      ["de", "Vorhandene Wallet öffnen", null],
      ["ja", "既存のウォレットを開く", null],
      ["en-CA", "Open Existing Wallet", "Local Wallets"],
    ])("%s: the wallet list's title and range, and its back link in its fixed English", async (locale, title, label) => {
      await renderIn(locale, [wallet], wallet, () => container.querySelector("h1")?.textContent === title);
      expect(container.querySelector(".qor-setup-back")!.textContent).toBe(" BACK TO MENU");
      // The numbers of the range are isolated from the words around them, left to right in every script.
      const range = container.querySelector('[data-testid="wallet-range"]')!;
      const numbers = range.querySelector("bdi")!;
      expect(numbers.getAttribute("dir")).toBe("ltr");
      expect(numbers.textContent).toBe("1–1 / 1");
      if (label !== null) expect(range.textContent).toBe(`1–1 / 1 ${label}`);
    });

    // A vault file the core cannot read: the page opens the wallet list, which names the file and
    // the way on in the user's language, with the way back to the menu.
    it.each([
      ["en-US", "The vault file velmorant-vault.json is damaged"],
      ["de", "Die Tresordatei velmorant-vault.json ist beschädigt"],
      ["ar", "ملف الخزنة velmorant-vault.json تالف"],
    ])("%s: a damaged vault file is told on the wallet list", async (locale, opening) => {
      localStorage.setItem(LOCALE_STORAGE_KEY, locale);
      invoke.mockImplementation(async (command: string) => {
        if (command === "list_local_wallets") throw "serialization error: invalid JSON at byte 1729: unterminated string";
        return null;
      });
      await render(environment(), false, true);
      await waitFor(() => expect(container.querySelector('[role="alert"]')?.textContent ?? "").toContain(opening));
      expect(container.querySelector('[data-testid="wallet-list"]')).not.toBeNull();
      expect(textOf()).not.toContain("serialization error");
      expect(container.querySelector(".qor-setup-back")).not.toBeNull();
    });

    it.each(["ar", "ru", "en-US"])("%s: the import screen's divider and watch-only link stay in their fixed English", async (locale) => {
      await renderIn(locale, [], null, () => container.querySelector('[data-testid="setup-menu"]') !== null);
      const importCard = container.querySelectorAll<HTMLButtonElement>('[data-testid="setup-menu"] h2 button')[2]!;
      await act(async () => importCard.click());
      await waitFor(() => expect(container.querySelector('[role="separator"]')!.textContent).toBe("OR"));
      expect([...container.querySelectorAll("button")].some((button) => button.textContent === "Import Watch-Only Wallet")).toBe(true);
    });
  });
});
