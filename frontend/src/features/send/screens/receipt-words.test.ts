// The receipt in the languages that write Bitcoin in their own script: the route line and every
// receipt text use that word, never the Latin one, once the locale's chunk has arrived.

import { beforeAll, describe, expect, it } from "vitest";
import type { Locale } from "../../../i18n/locales";
import { loadLocaleTables } from "../../../i18n/registry";
import { bitcoinWord, receiptRouteText, receiptTexts } from "./receipt-texts";

const OWN_WORD: ReadonlyArray<readonly [Locale, string]> = [
  ["ar", "بيتكوين"],
  ["fa", "بیت‌کوین"],
  ["hi", "बिटकॉइन"],
  ["ja", "ビットコイン"],
  ["ko", "비트코인"],
  ["ru", "Биткоин"],
  ["zh-CN", "比特币"],
];

beforeAll(async () => {
  await Promise.all(OWN_WORD.map(([locale]) => loadLocaleTables(locale)));
});

describe("the receipt's word for Bitcoin", () => {
  it.each(OWN_WORD)("%s writes %s", (locale, word) => {
    expect(bitcoinWord(locale)).toBe(word);
    // a right-to-left line starts at the right: its arrow points left, from the sources to the target
    const arrow = locale === "ar" || locale === "fa" ? "←" : "→";
    expect(receiptRouteText("PRIVATE_TO_MAINNET", locale)).toBe(`Velmorant Private ${arrow} ${word}`);
    expect(receiptRouteText("MIXED_TO_MAINNET", locale)).toBe(`Velmorant Private + ${word} ${arrow} ${word}`);
    const latin = Object.entries(receiptTexts(locale)).filter(([, text]) => /bitcoin/i.test(text));
    expect(latin).toEqual([]);
  });

  it("keeps the Latin word and English texts in English", () => {
    expect(bitcoinWord("en-US")).toBe("Bitcoin");
    expect(receiptTexts("en-US").txBitcoinSent).toBe("Bitcoin sent");
  });
});
