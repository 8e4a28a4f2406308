import { execFile } from "node:child_process";
import { resolve } from "node:path";
import { promisify } from "node:util";
import { describe, expect, it } from "vitest";
import {
  assertLocaleTables,
  assertPositionalTable,
  assertRecordTable,
  featureTableIdentical,
  featureTableProblems,
  keySetProblems,
  localeTableIdentical,
  localeTableProblems,
  placeholderNames,
} from "./integrity";
import { SUPPORTED_LOCALES, type Locale } from "./locales";
import { PLURAL_CATEGORIES } from "./plural-rules";
import { loadLocaleTables } from "./registry";
import { englishCopy, ENGLISH_KEYS, type LocaleTables } from "./tables";

const run = promisify(execFile);

/** The English tables with plural forms in every category the locale uses, so only the other tables are under test. */
function copyFor(locale: Locale): LocaleTables {
  const tables = englishCopy();
  const forms = Object.fromEntries(PLURAL_CATEGORIES[locale].map((category) => [category, "{n} x"]));
  return { ...tables, plurals: { days: forms, hours: forms, minutes: forms, records: forms } };
}
const frontend = resolve(__dirname, "../..");

describe("shared tables of every locale", () => {
  it.each(SUPPORTED_LOCALES.map((locale) => [locale]))("%s loads with exactly the English key sets", async (locale) => {
    const tables = await loadLocaleTables(locale);
    expect(localeTableProblems(locale, tables)).toEqual([]);
    expect(Object.keys(tables.transaction)).toEqual(ENGLISH_KEYS.transaction);
  });

  it.each([["fa"], ["zh-CN"]] as const)("%s settings hold the extra key save", async (locale) => {
    expect((await loadLocaleTables(locale)).settings.save).toBeTypeOf("string");
  });
});

describe("key-set rules", () => {
  const english = ["a", "b", "c"];
  it.each([
    ["exact", { a: "x", b: "x", c: "x" }, {}, []],
    ["missing", { a: "x", b: "x" }, {}, ['t (x): key "c" is missing']],
    ["extra", { a: "x", b: "x", c: "x", d: "x" }, {}, ['t (x): key "d" is not in the English table']],
    ["allowed extra", { a: "x", b: "x", c: "x", d: "x" }, { extra: ["d"] }, []],
    ["allowed extra absent", { a: "x", b: "x", c: "x" }, { extra: ["d"] }, ['t (x): key "d" is missing']],
    ["subset", { a: "x" }, { subset: true }, []],
    ["subset with extra", { a: "x", z: "x" }, { subset: true }, ['t (x): key "z" is not in the English table']],
    ["not a text", { a: "x", b: 2, c: "x" }, {}, ['t (x): key "b" is not a text']],
  ])("%s", (_case, actual, rule, expected) => {
    expect(keySetProblems("t", "x", english, actual, rule)).toEqual(expected);
  });

  it("allows save in the settings table of fa and zh-CN only", () => {
    const withSave = (locale: Locale) => ({ ...copyFor(locale), settings: { ...englishCopy().settings, save: "Save" } });
    expect(localeTableProblems("fa", withSave("fa"))).toEqual([]);
    expect(localeTableProblems("zh-CN", withSave("zh-CN"))).toEqual([]);
    expect(localeTableProblems("fr", withSave("fr"))).toEqual(['settings (fr): key "save" is not in the English table']);
    expect(localeTableProblems("fa", copyFor("fa"))).toEqual(['settings (fa): key "save" is missing']);
  });

  it("lets a general table other than English hold only its own entries", () => {
    const partial = { ...copyFor("fr"), general: { send: "Envoyer" } };
    expect(localeTableProblems("fr", partial)).toEqual([]);
    expect(localeTableProblems("en-CA", { ...partial, plurals: englishCopy().plurals })).toHaveLength(ENGLISH_KEYS.general.length - 1);
  });

  it("stops loading tables that lack a key, naming the locale", () => {
    const { txRetry: _dropped, ...transaction } = englishCopy().transaction;
    const broken = { ...englishCopy(), transaction: transaction as ReturnType<typeof englishCopy>["transaction"] };
    expect(() => assertLocaleTables("de", broken)).toThrow(/^Incomplete translations: de\ntransaction \(de\): key "txRetry" is missing$/);
  });
});

describe("positional feature tables", () => {
  const names = ["title", "body"];
  it("stops with the table's label and the first short locale", () => {
    expect(() => assertPositionalTable({ label: "settings", names, locales: { "en-US": ["T", "B"], fr: ["T"] } })).toThrow(
      new Error("Incomplete settings translations: fr"),
    );
    expect(() => assertPositionalTable({ label: "security", names, locales: { ar: ["T", "B", "X"] } })).toThrow(
      new Error("Incomplete security translations: ar"),
    );
    expect(() => assertPositionalTable({ label: "settings", names, locales: { "en-US": ["T", "B"], ja: undefined } })).not.toThrow();
  });

  it.each([
    ["a missing key", { "en-US": { a: "A", b: "B" }, it: { a: "A" } }, "Incomplete send translations: it"],
    ["an extra key", { "en-US": { a: "A" }, ko: { a: "A", z: "Z" } }, "Incomplete send translations: ko"],
    ["no English texts", { fr: { a: "A" } }, "Incomplete send translations: en-US"],
  ])("a record table with %s stops the page", (_case, locales, message) => {
    expect(() => assertRecordTable({ label: "send", locales })).toThrow(new Error(message));
  });

  it("a complete record table passes", () => {
    expect(() => assertRecordTable({ label: "send", locales: { "en-US": { a: "A" }, de: { a: "Ä" }, ja: undefined } })).not.toThrow();
  });

  it("checks record tables against their English keys", () => {
    expect(
      featureTableProblems({ kind: "record", label: "send", locales: { "en-US": { a: "A", b: "B" }, it: { a: "A" } } }),
    ).toEqual(['send (it): key "b" is missing']);
  });
});

describe("texts against their English texts", () => {
  it.each([
    ["plain", "Hello", []],
    ["single", "Available {amount}", ["{amount}"]],
    ["double, repeated", "{{name}} and {{name}} at {time}", ["{time}", "{{name}}"]],
    ["not a name", "{a b} {} {{x-y}}", []],
  ])("placeholders of a %s text", (_case, text, names) => {
    expect(placeholderNames(text)).toEqual(names);
  });

  const english = { greet: "Hello {name}", word: "Word {{number}}", plain: "OK" };
  it.each([
    ["complete", { greet: "Bonjour {name}", word: "Mot {{number}}", plain: "OK" }, []],
    ["placeholders in another order", { greet: "{name}, bonjour", word: "{{number}}. Wort", plain: "Gut" }, []],
    ["a placeholder renamed", { greet: "Bonjour {nom}", word: "Mot {{number}}", plain: "OK" }, ['t (fr): key "greet" has placeholders [{nom}], English has [{name}]']],
    ["a placeholder dropped", { greet: "Bonjour", word: "Mot {{number}}", plain: "OK" }, ['t (fr): key "greet" has placeholders [], English has [{name}]']],
    ["double braces made single", { greet: "Bonjour {name}", word: "Mot {number}", plain: "OK" }, ['t (fr): key "word" has placeholders [{number}], English has [{{number}}]']],
    ["an empty text", { greet: "Bonjour {name}", word: "Mot {{number}}", plain: " " }, ['t (fr): key "plain" is empty']],
  ])("a record table %s", (_case, texts, problems) => {
    expect(featureTableProblems({ kind: "record", label: "t", locales: { "en-US": english, fr: texts } })).toEqual(problems);
  });

  it("checks positional lists text by text", () => {
    const table = { kind: "positional", label: "p", names: ["a", "b"], locales: { "en-US": ["A {x}", "B"], de: ["Ä", ""] } } as const;
    expect(featureTableProblems(table)).toEqual(['p (de): key "a" has placeholders [], English has [{x}]', 'p (de): key "b" is empty']);
  });

  it("checks the placeholders of the shared tables", () => {
    const tables = copyFor("fr");
    const broken = { ...tables, transaction: { ...tables.transaction, txAvailable: "Disponible {montant}" } };
    expect(localeTableProblems("fr", broken)).toEqual([
      'transaction (fr): key "txAvailable" has placeholders [{montant}], English has [{amount}]',
    ]);
  });

  it("lists texts identical to English for review, leaving out the English locales", () => {
    const table = { kind: "record", label: "t", locales: { "en-US": english, "en-CA": english, de: { ...english, greet: "Hallo {name}" } } } as const;
    expect(featureTableIdentical(table)).toEqual([{ table: "t", locale: "de", keys: ["word", "plain"] }]);
    expect(localeTableIdentical("en-CA", englishCopy())).toEqual([]);
    expect(localeTableIdentical("it", englishCopy()).find((entry) => entry.table === "units")).toBeUndefined();
    expect(localeTableIdentical("it", englishCopy()).map((entry) => entry.table)).toContain("unit words");
  });
});

// Each case starts node and Vite's module runner, which takes seconds on a loaded machine.
const SCRIPT_TIMEOUT_MS = 60_000;

describe("the build's table check", { timeout: SCRIPT_TIMEOUT_MS }, () => {
  const check = (...args: string[]) => run(process.execPath, ["scripts/check-locale-tables.mjs", ...args], { cwd: frontend });

  it("passes the tables of the page", async () => {
    const { stdout } = await check();
    expect(stdout).toContain("Text tables complete: 20 locales");
    expect(stdout).toMatch(/Texts identical to English, for review \(\d+\):/);
  });

  it.each([
    ["scripts/fixtures/missing-key.ts", 'transaction (fr): key "txRetry" is missing'],
    ["scripts/fixtures/short-list.ts", "security (de): 2 texts for 3 names"],
    ["scripts/fixtures/lost-placeholder.ts", 'send (pl): key "ready" has placeholders [], English has [{total}]'],
    ["scripts/fixtures/glossary-word.ts", 'glossary (nl): general configure says "uw"; address of the reader is "je"'],
  ])("refuses %s", async (fixture, problem) => {
    const failure = await check(fixture).then(
      () => null,
      (error: { code: number; stderr: string }) => error,
    );
    expect(failure?.code).toBe(1);
    expect(failure?.stderr).toContain(problem);
  });
});
