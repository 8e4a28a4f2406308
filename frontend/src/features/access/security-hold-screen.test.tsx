// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { TestProviders } from "../../testing/test-providers";
import { clearWalletHeld, loadWalletHold, markWalletHeld } from "../../session/hold-flag";
import { holdLocaleKey } from "./hold-locale";
import { SecurityHoldScreen } from "./security-hold-screen";
import { supportEmail } from "./support-email";

const IDENTITY = "q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJq8M=";

function holdWith(storedLocale: string | null) {
  localStorage.clear();
  if (storedLocale !== null) localStorage.setItem(holdLocaleKey(IDENTITY), storedLocale);
  loadWalletHold({ wallet_identity_public_key: IDENTITY });
  markWalletHeld(IDENTITY);
  render(
    <TestProviders>
      <SecurityHoldScreen onRetry={() => {}} onManage={() => {}} />
    </TestProviders>,
  );
}

afterEach(() => {
  cleanup();
  clearWalletHeld(IDENTITY);
});

describe("security-hold screen", () => {
  it("speaks the stored hold locale while its buttons follow the interface", () => {
    holdWith("fr");
    const alert = screen.getByRole("alert");
    expect(alert).toHaveProperty("lang", "fr");
    expect(alert.getAttribute("dir")).toBe("ltr");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Portefeuille temporairement restreint");
    expect(alert.textContent).toContain("Vos clés privées restent sous votre contrôle.");
    expect(screen.getByRole("button", { name: "Try again" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Manage native wallet vault" })).toBeTruthy();
    expect(document.documentElement.lang).toBe("en-US");
  });

  it.each([
    ["ar", "rtl"],
    ["fa", "rtl"],
    [null, "ltr"],
    ["xx", "ltr"],
  ])("stored locale %s is written %s", (stored, direction) => {
    holdWith(stored);
    expect(screen.getByRole("alert").getAttribute("dir")).toBe(direction);
  });

  it("shows the English texts in order, without a help address by default", () => {
    holdWith(null);
    const text = screen.getByRole("alert").textContent ?? "";
    const order = [
      "VELMORANT",
      "Wallet temporarily restricted",
      "A security hold has been applied to your wallet. Velmorant payment services are restricted until an authorised release. For assistance, contact Velmorant Support.",
      "Your private keys remain under your control.",
      "Try again",
      "Manage native wallet vault",
      "QUORVAST",
    ].map((part) => text.indexOf(part));
    expect(order.every((at) => at >= 0)).toBe(true);
    expect([...order].sort((a, b) => a - b)).toEqual(order);
    expect(text).not.toContain("@");
  });
});

describe("support address setting", () => {
  it.each([
    [undefined, undefined],
    ["", undefined],
    ["  help@velmorant.example ", "help@velmorant.example"],
    ["not an address", undefined],
    ["a@b", undefined],
    ["<script>@x.example", undefined],
  ])("%s gives %s", (value, expected) => {
    expect(supportEmail(value)).toBe(expected);
  });
});
