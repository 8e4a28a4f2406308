import { describe, expect, it } from "vitest";
import { loadLocaleTables } from "./registry";
import { setupText } from "./setup-text";

const general = (key: string): string => ({ loading: "Chargement…" })[key] ?? key;

describe("setupText", () => {
  it.each([
    ["en-US", "createNewWallet", "Create New Wallet"],
    ["en-CA", "createNewWallet", "Create New Wallet"],
    ["fr", "createNewWallet", "Create New Wallet"], // before its chunk has loaded: English
    ["xx", "verifyComplete", "Verify & Complete"],
    ["fr", "loading", "Chargement…"], // not a setup key: the general table
    ["fr", "noSuchKey", "noSuchKey"],
  ])("%s %s reads %j", (locale, key, text) => {
    expect(setupText(locale, key, undefined, general)).toBe(text);
  });

  it("gives the key itself without a general lookup", () => {
    expect(setupText("en-US", "noSuchKey")).toBe("noSuchKey");
  });

  it("ends the Canadian browser-preview text with 'desktop application.'", () => {
    expect(setupText("en-CA", "nativeBoundary")).toMatch(/Use the Velmorant desktop application\.$/);
    expect(setupText("en-US", "nativeBoundary")).toMatch(/Use the Velmorant desktop app\.$/);
  });

  it.each([
    ["wordNumber", { number: 7 }, "Word 7"],
    ["enterSource", { format: "xpub" }, "Enter xpub…"],
    ["wordNumber", {}, "Word {{number}}"],
    [
      "removeWalletConfirmation",
      { name: "{{name}} & $1" },
      "Remove “{{name}} & $1” from this computer? Server history remains. Continue only after verifying the recovery backup.",
    ],
  ])("%s with %j reads %j", (key, params, text) => {
    expect(setupText("en-US", key, params)).toBe(text);
  });

  it("reads each locale's own text once its chunk has loaded, placeholders filled", async () => {
    await Promise.all((["fr", "fr-CA", "zh-CN", "ar"] as const).map((locale) => loadLocaleTables(locale)));
    expect(setupText("fr", "createNewWallet")).toBe("Créer un nouveau portefeuille");
    expect(setupText("fr-CA", "createNewWallet")).toBe("Créer un nouveau portefeuille");
    expect(setupText("zh-CN", "wordNumber", { number: 3 })).toBe("第 3 个单词");
    expect(setupText("ar", "removeWalletConfirmation", { name: "Main" })).toContain("«Main»");
    expect(setupText("fr", "loading", undefined, general)).toBe("Chargement…");
  });

  it("replaces every occurrence of a placeholder", () => {
    expect(setupText("en-US", "{{a}}-{{a}}-{{b}}", { a: "x" })).toBe("x-x-{{b}}");
  });
});
