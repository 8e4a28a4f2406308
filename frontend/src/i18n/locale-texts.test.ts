// The shared lookups in the languages whose own rules differ from English: no space before the
// unit in Japanese, Korean and Chinese, their own tier names, and the extra word for saving.

import { beforeAll, describe, expect, it } from "vitest";
import type { Locale } from "./locales";
import { settingsText, settlementWindowText, tierName } from "./lookups";
import { loadLocaleTables } from "./registry";

const LOCALES: Locale[] = ["ja", "ko", "zh-CN", "ar", "fa", "hi", "ru", "fr"];

beforeAll(async () => {
  await Promise.all(LOCALES.map((locale) => loadLocaleTables(locale)));
});

describe("settlement windows", () => {
  it.each([
    ["ja", 7200, "最大 2時間"],
    ["ja", 30, "最大 1分"],
    ["ko", 5400, "최대 2시간"],
    ["ko", 259200, "최대 3일"],
    ["zh-CN", 86400, "最多 1 天"],
    ["zh-CN", 1200, "最多 20 分钟"],
    ["ar", 7200, "حتى ساعتين"],
    ["ar", 3600, "حتى ساعة واحدة"],
    ["ar", 10800, "حتى 3 ساعات"],
  ] as const)("%s for %i seconds reads %j", (locale, seconds, text) => {
    expect(settlementWindowText(locale, seconds)).toBe(text);
  });

  it.each([["ja"], ["ko"], ["zh-CN"], ["ar"]] as const)("%s gives the fallback key's text, or nothing, for no window", (locale) => {
    expect(settlementWindowText(locale, 0)).toBe("");
    expect(settlementWindowText(locale, -5, "txWindowDay")).not.toBe("");
  });
});

describe("tier names", () => {
  it.each([
    ["ar", "سريعة", "اقتصادية"],
    ["fa", "فوری", "اقتصادی"],
    ["hi", "एक्सप्रेस", "इकोनॉमी"],
    ["ja", "エクスプレス", "エコノミー"],
    ["ko", "익스프레스", "이코노미"],
    ["ru", "Экспресс", "Эконом"],
    ["zh-CN", "特快", "经济"],
  ] as const)("%s names EXPRESS %j and economy %j", (locale, express, economy) => {
    expect(tierName(locale, "EXPRESS")).toBe(express);
    expect(tierName(locale, "economy")).toBe(economy);
    expect(tierName(locale, "unknown")).not.toBe("Tier");
  });
});

describe("the word for saving", () => {
  it.each([
    ["fa", "ذخیره"],
    ["zh-CN", "保存"],
  ] as const)("%s holds its own save in the settings table", (locale, word) => {
    expect(settingsText(locale, "save")).toBe(word);
  });

  it("other locales find save in the general table", () => {
    expect(settingsText("fr", "save")).toBe("Enregistrer");
  });
});
