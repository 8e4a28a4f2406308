// The glossaries: each locale's texts keep to the chosen words, a forbidden alternative anywhere
// in a locale is refused, and no two states of a payment share one word.

import { describe, expect, it } from "vitest";
import { localeCatalog, localeTexts } from "../../scripts/locale-catalog";
import { glossaryConflicts, glossaryProblems, variantGlossary, type Glossary } from "./glossary";
import { SUPPORTED_LOCALES } from "./locales";

const catalog = await localeCatalog();
const glossaries = catalog.glossaries ?? {};
const TRANSLATED = SUPPORTED_LOCALES.filter((locale) => locale !== "en-US" && locale !== "en-CA");

describe("every translated locale", () => {
  it.each(TRANSLATED.map((locale) => [locale]))("%s has a glossary of 20 to 30 terms that its texts follow", (locale) => {
    const glossary = glossaries[locale];
    expect(glossary, `no glossary for ${locale}`).toBeDefined();
    expect(glossary!.length).toBeGreaterThanOrEqual(20);
    expect(glossary!.length).toBeLessThanOrEqual(30);
    expect(glossaryConflicts(locale, glossary!)).toEqual([]);
    expect(glossaryProblems(locale, glossary!, localeTexts(catalog, locale))).toEqual([]);
  });

  it.each(TRANSLATED.map((locale) => [locale]))("%s gives every payment state a word of its own", (locale) => {
    const labels = catalog.locales.find(([code]) => code === locale)![1].statusLabels;
    const byWord = new Map<string, string[]>();
    for (const [key, text] of Object.entries(labels)) byWord.set(text, [...(byWord.get(text) ?? []), key]);
    expect([...byWord].filter(([, keys]) => keys.length > 1)).toEqual([]);
  });

  it("reads the texts of the access, security-hold and idle-lock screens too", () => {
    const places = new Set(localeTexts(catalog, "nl").map(([where]) => where.split(" ")[0]));
    expect([...places]).toEqual(expect.arrayContaining(["general", "plurals", "access", "security", "idle"]));
  });
});

describe("glossary check", () => {
  const polish: Glossary = [{ term: "BIP39 passphrase", use: "fraza dodatkowa", avoid: ["hasło BIP-39"] }];
  const dutch: Glossary = [{ term: "address of the reader", use: "je", avoid: ["u", "uw"] }];
  const chinese: Glossary = [{ term: "recovery words", use: "助记词", avoid: ["恢复词"] }];

  it.each([
    ["a forbidden phrase", "pl", polish, "Opcjonalne hasło BIP-39", ['glossary (pl): t k says "hasło BIP-39"; BIP39 passphrase is "fraza dodatkowa"']],
    ["in any letter case", "pl", polish, "HASŁO BIP-39", ['glossary (pl): t k says "hasło BIP-39"; BIP39 passphrase is "fraza dodatkowa"']],
    ["the chosen word", "pl", polish, "Opcjonalna fraza dodatkowa BIP-39", []],
    ["a whole word only", "nl", dutch, "Je wallet is vergrendeld, uur na uur.", []],
    ["a forbidden pronoun", "nl", dutch, "Uw wallet is vergrendeld.", ['glossary (nl): t k says "uw"; address of the reader is "je"']],
    ["inside unspaced script", "zh-CN", chinese, "输入您的恢复词", ['glossary (zh-CN): t k says "恢复词"; recovery words is "助记词"']],
  ] as const)("%s", (_case, locale, glossary, text, problems) => {
    expect(glossaryProblems(locale, glossary, [["t k", text]])).toEqual(problems);
  });

  it("refuses a glossary whose chosen word another term forbids", () => {
    const glossary: Glossary = [
      { term: "quote", use: "soumission" },
      { term: "submit", use: "soumettre", avoid: ["soumission"] },
    ];
    expect(glossaryConflicts("fr-CA", glossary)).toEqual(['glossary (fr-CA): glossary term "quote" says "soumission"; submit is "soumettre"']);
  });
});

describe("variantGlossary", () => {
  const base: Glossary = [
    { term: "quote", use: "devis", avoid: ["cotation"] },
    { term: "send", use: "envoyer" },
  ];

  it("puts the variant's own word in the base term's place and keeps the rest", () => {
    const variant = variantGlossary(base, [{ term: "quote", use: "soumission", avoid: ["devis"] }]);
    expect(variant).toEqual([{ term: "quote", use: "soumission", avoid: ["devis"] }, { term: "send", use: "envoyer" }]);
    expect(base[0]!.use).toBe("devis");
  });

  it("adds a term the base does not have after the base's terms", () => {
    expect(variantGlossary(base, [{ term: "tip", use: "pourboire" }]).map((entry) => entry.term)).toEqual(["quote", "send", "tip"]);
  });
});
