// Counted phrases in every language's own plural forms: the category each count takes, the
// words it gives on the fee-tier buttons and the approvals badge, and the table check that
// refuses a locale without its categories.

import { beforeAll, describe, expect, it } from "vitest";
import { SUPPORTED_LOCALES, type Locale } from "./locales";
import { pluralText, settlementWindowText, txText } from "./lookups";
import { PLURAL_CATEGORIES, pluralProblems } from "./plural-rules";
import { loadLocaleTables } from "./registry";
import { ENGLISH_KEYS } from "./tables";

beforeAll(async () => {
  await Promise.all(SUPPORTED_LOCALES.map((locale) => loadLocaleTables(locale)));
});

const HOUR = 3600;
const MINUTE = 60;
const DAY = 86400;

describe("settlement windows take the count's plural form", () => {
  it.each([
    ["en-US", 1, HOUR, "up to 1 hour"],
    ["en-US", 2, HOUR, "up to 2 hours"],
    ["ar", 1, HOUR, "حتى ساعة واحدة"],
    ["ar", 2, HOUR, "حتى ساعتين"],
    ["ar", 3, HOUR, "حتى 3 ساعات"],
    ["ar", 11, HOUR, "حتى 11 ساعة"],
    ["ar", 2, MINUTE, "حتى دقيقتين"],
    ["ar", 20, MINUTE, "حتى 20 دقيقة"],
    ["ar", 10, MINUTE, "حتى 10 دقائق"],
    ["ar", 3, DAY, "حتى 3 أيام"],
    ["ru", 1, MINUTE, "до 1 минуты"],
    ["ru", 2, MINUTE, "до 2 минут"],
    ["ru", 5, MINUTE, "до 5 минут"],
    ["ru", 21, MINUTE, "до 21 минуты"],
    ["ru", 21, HOUR, "до 21 часа"],
    ["ru", 22, HOUR, "до 22 часов"],
    ["ru", 3, DAY, "до 3 дней"],
    ["pl", 1, HOUR, "do 1 godziny"],
    ["pl", 2, HOUR, "do 2 godzin"],
    ["pl", 22, MINUTE, "do 22 minut"],
    ["pl", 3, DAY, "do 3 dni"],
    ["fr", 1, DAY, "jusqu’à 1 jour"],
    ["fr", 3, DAY, "jusqu’à 3 jours"],
    ["de", 1, DAY, "bis zu 1 Tag"],
    ["de", 3, DAY, "bis zu 3 Tagen"],
    ["ja", 2, HOUR, "最大 2時間"],
    ["zh-CN", 20, MINUTE, "最多 20 分钟"],
    ["hi", 1, HOUR, "अधिकतम 1 घंटा"],
    ["hi", 2, HOUR, "अधिकतम 2 घंटे"],
  ] as const)("%s, %i × %i seconds: %j", (locale, count, unit, text) => {
    expect(settlementWindowText(locale, count * unit)).toBe(text);
  });
});

describe("the fixed window texts", () => {
  const WINDOWS = [
    ["txWindowThreeDays", 3 * DAY],
    ["txWindowDay", DAY],
    ["txWindowSixHours", 6 * HOUR],
    ["txWindowTwoHours", 2 * HOUR],
    ["txWindowHour", HOUR],
    ["txWindowTwentyMinutes", 20 * MINUTE],
  ] as const;
  it.each(SUPPORTED_LOCALES.map((locale) => [locale]))("%s words them as the settlement windows do", (locale) => {
    const fixed = Object.fromEntries(WINDOWS.map(([key]) => [key, txText(locale, key)]));
    const computed = Object.fromEntries(WINDOWS.map(([key, seconds]) => [key, settlementWindowText(locale, seconds)]));
    expect(fixed).toEqual(computed);
  });
});

describe("record counts", () => {
  it.each([
    ["en-US", 0, "0 records"],
    ["en-US", 1, "1 record"],
    ["ar", 0, "0 سجل"],
    ["ar", 1, "سجل واحد"],
    ["ar", 2, "سجلان"],
    ["ar", 5, "5 سجلات"],
    ["ar", 11, "11 سجلًا"],
    ["ar", 100, "100 سجل"],
    ["ru", 1, "1 запись"],
    ["ru", 3, "3 записи"],
    ["ru", 5, "5 записей"],
    ["ru", 21, "21 запись"],
    ["ru", 112, "112 записей"],
    ["pl", 1, "1 wpis"],
    ["pl", 4, "4 wpisy"],
    ["pl", 5, "5 wpisów"],
    ["pl", 22, "22 wpisy"],
    ["pl", 25, "25 wpisów"],
    ["fr", 0, "0 enregistrement"],
    ["fr", 2, "2 enregistrements"],
    ["fr", 1000000, "1000000 d’enregistrements"],
    ["es", 1000000, "1000000 de registros"],
    ["pt-BR", 0, "0 registros"],
    ["pt-BR", 1, "1 registro"],
    ["pt-BR", 2, "2 registros"],
    ["ja", 3, "3件"],
    ["ko", 3, "기록 3건"],
  ] as const)("%s, %i: %j", (locale, count, text) => {
    expect(pluralText(locale, "records", count)).toBe(text);
  });

  it("shows the count as the reader's locale writes it", () => {
    expect(pluralText("ar", "records", 5, "٥")).toBe("٥ سجلات");
  });
});

describe("plural categories", () => {
  it.each(SUPPORTED_LOCALES.map((locale) => [locale]))("%s holds the categories its plural rules use", (locale) => {
    const used = new Intl.PluralRules(locale).resolvedOptions().pluralCategories;
    expect([...PLURAL_CATEGORIES[locale]].sort()).toEqual([...used].sort());
  });

  const arabic = { zero: "{n} x", one: "x", two: "xx", few: "{n} x", many: "{n} x", other: "{n} x" };
  it.each([
    ["a missing category", "ru" as Locale, { one: "{n} x", few: "{n} x", other: "{n} x" }, ['"days" lacks many']],
    ["a category the language does not use", "ja" as Locale, { one: "{n} x", other: "{n} x" }, ['"days" has one, which the language does not use']],
    ["an empty form", "de" as Locale, { one: "{n} x", other: " " }, ['"days" other is empty']],
    ["another placeholder", "de" as Locale, { one: "{count} x", other: "{n} x" }, ['"days" one has placeholders other than {n}']],
    ["a form that leaves out a count it needs", "ru" as Locale, { one: "x", few: "{n} x", many: "{n} x", other: "{n} x" }, ['"days" one leaves out {n}']],
    ["Arabic one and two without the numeral", "ar" as Locale, arabic, []],
    ["Arabic few without the numeral", "ar" as Locale, { ...arabic, few: "x" }, ['"days" few leaves out {n}']],
  ])("refuses %s", (_case, locale, days, problems) => {
    const full = Object.fromEntries(PLURAL_CATEGORIES[locale].map((category) => [category, "{n} x"]));
    const plurals = { days, hours: full, minutes: full, records: full };
    expect(pluralProblems(locale, plurals, ENGLISH_KEYS.plurals)).toEqual(problems.map((problem) => `plural forms (${locale}): ${problem}`));
  });

  it("refuses a word the English table lacks and a word that is missing", () => {
    const full = { one: "{n} x", other: "{n} x" };
    expect(pluralProblems("de", { days: full, hours: full, minutes: full, weeks: full }, ENGLISH_KEYS.plurals)).toEqual([
      'plural forms (de): "weeks" is not in the English table',
      'plural forms (de): "records" is missing',
    ]);
  });
});
