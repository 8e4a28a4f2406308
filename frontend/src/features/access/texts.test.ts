import { describe, expect, it } from "vitest";
import { holdTexts } from "./hold-texts";
import { idleLockTexts, idleLockTextsFor } from "./idle-lock-texts";

const LOCALES = [
  "en-US", "en-CA", "fr", "fr-CA", "de", "it", "es", "pt-BR", "ru", "hi",
  "ja", "ko", "id", "vi", "tr", "nl", "pl", "fa", "zh-CN", "ar",
];

describe.each([
  ["hold", holdTexts],
  ["idle lock", idleLockTexts],
] as const)("%s texts", (_name, table) => {
  it("cover exactly the interface locales", () => {
    expect(Object.keys(table).sort()).toEqual([...LOCALES].sort());
  });

  it.each(LOCALES)("%s has exactly the English keys, none blank", (locale) => {
    const texts = (table as Record<string, Record<string, string>>)[locale]!;
    expect(Object.keys(texts).sort()).toEqual(Object.keys(table["en-US"]).sort());
    for (const text of Object.values(texts)) expect(text.trim()).not.toBe("");
  });
});

describe("idle lock texts", () => {
  it("read English for an unknown locale", () => {
    expect(idleLockTextsFor("xx")).toEqual({
      idleTitle: "Wallet Locked",
      idleBody: "Your wallet has been automatically locked due to inactivity.",
      idleButton: "OK",
    });
    expect(idleLockTextsFor("en-CA")).toEqual(idleLockTextsFor("en-US"));
    expect(idleLockTextsFor("toString")).toEqual(idleLockTextsFor("en-US"));
  });
});
