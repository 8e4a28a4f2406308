// The glossaries: each locale's texts keep to the chosen words, a forbidden alternative anywhere
// in a locale is refused, and no two states of a payment share one word.

import { describe, expect, it } from "vitest";
import { agreementTextProblems, englishSpellingProblems, localeCatalog, localeTexts, unitWordTableProblems, wordingProblems } from "../../scripts/locale-catalog";
import { agreementProblems, type AgreementText } from "./agreement-check";
import { canadianSpelling } from "./canadian-spelling";
import {
  divergentTranslations,
  glossaryConflicts,
  glossaryProblems,
  spellingProblems,
  staleAllowedVariants,
  unitWordProblems,
  variantGlossary,
  type Glossary,
  type LocatedText,
} from "./glossary";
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

  it.each(SUPPORTED_LOCALES.filter((locale) => locale !== "en-US").map((locale) => [locale]))(
    "%s words each English text one way wherever it appears (its allow-list aside)",
    (locale) => {
      expect(wordingProblems(catalog, locale)).toEqual([]);
    },
  );

  it("each English locale keeps to its own spelling", () => {
    expect(englishSpellingProblems(catalog)).toEqual([]);
  });

  it("the agreement in each language keeps to its locale's glossary and voice, and quotes the interface's own words", () => {
    expect(agreementTextProblems(catalog)).toEqual([]);
  });

  it("reads the texts of the access, security-hold and idle-lock screens too", () => {
    const places = new Set(localeTexts(catalog, "nl").map(([where]) => where.split(" ")[0]));
    expect([...places]).toEqual(expect.arrayContaining(["general", "plurals", "access", "security", "idle"]));
  });
});

describe("the unit word", () => {
  const unitOf = (locale: string) => catalog.locales.find(([code]) => code === locale)![1].units.sats;

  it("is one word per locale in every text: no locale mixes \"sats\" with its own word", () => {
    expect(unitWordTableProblems(catalog)).toEqual([]);
  });

  it.each([
    ["ru", "сатоши"],
    ["pl", "satoshi"],
    ["fa", "ساتوشی"],
    ["ar", "ساتوشي"],
    ["de", "sats"],
    ["ja", "sats"],
  ])("%s says %s, the word its texts and its glossary use", (locale, word) => {
    expect(unitOf(locale)).toBe(word);
    const unitTerm = glossaries[locale as keyof typeof glossaries]?.find((entry) => /unit/.test(entry.term));
    if (unitTerm !== undefined) expect(unitTerm.use).toContain(word);
  });

  it("finds another locale's word, in spaced and unspaced scripts, and leaves the locale's own", () => {
    const units = ["sats", "satoshi", "сатоши", "ساتوشي"];
    const texts: LocatedText[] = [
      ["send fundsReady", "Итого: {total} sats с комиссиями"],
      ["settings currencyHint", "в целых сатоши"],
    ];
    expect(unitWordProblems("ru", "сатоши", units, texts)).toEqual([
      'unit word (ru): send fundsReady says "sats"; the locale\'s unit is "сатоши"',
    ]);
    expect(unitWordProblems("de", "sats", units, [["a", "500 Satoshi"], ["b", "500 sats"]])).toEqual([
      'unit word (de): a says "satoshi"; the locale\'s unit is "sats"',
    ]);
    expect(unitWordProblems("ar", "ساتوشي", units, [["a", "٥٠٠sats"], ["b", "٥٠٠ ساتوشي"]])).toHaveLength(1);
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

describe("one wording per English text", () => {
  const english: LocatedText[] = [
    ["general verifyBackup", "Verify backup"],
    ["setup verifyBackup", "Verify backup"],
    ["status signed", "Signed"],
    ["approval signed", "Signed"],
    ["general title", "Wallet"],
  ];

  it("names every English text with two renderings, and where each stands", () => {
    const german: LocatedText[] = [
      ["general verifyBackup", "Sicherung prüfen"],
      ["setup verifyBackup", "Backup überprüfen"],
      ["status signed", "Signiert"],
      ["approval signed", "Signiert"],
      ["general title", "Wallet"],
    ];
    expect(divergentTranslations("de", english, german)).toEqual([
      'one wording (de): "Verify backup" is "Sicherung prüfen" (general verifyBackup) | "Backup überprüfen" (setup verifyBackup)',
    ]);
  });

  it("lets an allow-listed text differ for its grammar, and reports an allow-list entry that no longer differs", () => {
    const french: LocatedText[] = [
      ["general verifyBackup", "Vérifier la sauvegarde"],
      ["setup verifyBackup", "Vérifier la sauvegarde"],
      ["status signed", "Signé"],
      ["approval signed", "Signée"],
    ];
    const allowed = { Signed: "feminine for an approval", "Verify backup": "no longer needed" };
    expect(divergentTranslations("fr", english, french, allowed)).toEqual([]);
    expect(staleAllowedVariants(english, french, allowed)).toEqual(["Verify backup"]);
  });
});

describe("English spelling", () => {
  const canadian = { avoid: ["authoris", "enrollment"] };

  it.each([
    ["a British -ise form", "Authorise & Sign Transfer", ['spelling (en-CA): t k says "authoris…" in "Authorise & Sign Transfer"']],
    ["the American enrollment", "Restart enrollment", ['spelling (en-CA): t k says "enrollment…" in "Restart enrollment"']],
    ["the Canadian forms", "Authorize the enrolment", []],
  ] as const)("%s", (_case, text, problems) => {
    expect(spellingProblems("en-CA", canadian, [["t k", text]])).toEqual(problems);
  });

  it("leaves a text with a fixed wording as it is written", () => {
    expect(spellingProblems("en-US", { avoid: ["authoris"], fixed: ["Authorised"] }, [["t k", "Authorised"]])).toEqual([]);
  });

  it.each([
    ["Authorise & Sign Transfer", "Authorize & Sign Transfer"],
    ["Transaction Authorisation", "Transaction Authorization"],
    ["INITIALISING WALLET", "INITIALIZING WALLET"],
    ["Authenticator Enrollment: restart enrollment", "Authenticator Enrolment: restart enrolment"],
    ["Wise advice, organised", "Wise advice, organized"],
  ])("Canada writes %j as %j", (text, written) => {
    expect(canadianSpelling(text)).toBe(written);
  });
});

describe("the agreement against the interface", () => {
  const dutch: Glossary = [
    { term: "security hold", use: "beveiligingsblokkade" },
    { term: "address of the reader", use: "je", avoid: ["u", "uw"] },
  ];
  const labels: LocatedText[] = [
    ["send fundingPrivateFirst", "Eerst Private (standaard)"],
    ["send fundingMainnetOnly", "Alleen Mainnet"],
    ["access authTitle", "Authenticatie mislukt"],
    ["statusLabels txStatusFrozen", "Bevroren"],
    ["statusLabels txStatusCancelled", "Geannuleerd"],
    ["statusLabels txStatusReversed", "Teruggeboekt"],
    ["security hold holdTitle", "Wallet tijdelijk beperkt"],
    ["paymentProgress frozen", "Wallet bevroren"],
    ["setup page manageWallet", "Wallet beheren"],
  ];
  const agreement = (text: string): AgreementText => ({
    id: "nl",
    text,
    title: "Voorwaarden",
    readToEnd: "Lees tot het einde en kies AKKOORD.",
    accept: "AKKOORD",
    decline: "WEIGEREN",
  });
  const routes = "Met ‘Eerst Private (standaard)’ of ‘Alleen Mainnet’.";
  const frozen = "‘Authenticatie mislukt’ en ‘Bevroren’.";
  const quotes = `${routes} ‘Wallet tijdelijk beperkt’, ‘Wallet bevroren’, ${frozen} ‘Geannuleerd’, ‘Teruggeboekt’, via ‘Wallet beheren’. AKKOORD of WEIGEREN.`;

  it("passes a text in the locale's voice that quotes every status and button as the interface shows it", () => {
    expect(agreementProblems(agreement(`Je kiest zelf. ${quotes}`), dutch, labels)).toEqual([]);
  });

  it("refuses the other voice, as the interface glossary does", () => {
    expect(agreementProblems(agreement(`U kiest zelf. ${quotes}`), dutch, labels)).toEqual([
      'glossary (nl): agreement text says "u"; address of the reader is "je"',
    ]);
  });

  it("refuses a status the interface does not show, and a button it does not name", () => {
    const text = `Je kiest. ${routes} ‘Wallet tijdelijk beperkt’, ‘Wallet bevroren’, Authenticatie mislukt, ‘Bevroren’, ‘Geannuleerd’, ‘Teruggedraaid’, via Wallet beheren. AKKOORD.`;
    expect(agreementProblems(agreement(text), dutch, labels)).toEqual([
      'agreement (nl): does not quote access authTitle "Authenticatie mislukt"',
      'agreement (nl): does not quote statusLabels txStatusReversed "Teruggeboekt"',
      'agreement (nl): does not quote setup page manageWallet "Wallet beheren"',
      'agreement (nl): never names its decline button "WEIGEREN"',
    ]);
  });
});
