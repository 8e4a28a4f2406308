import { describe, expect, it } from "vitest";
import { holdLocaleKey, holdScreenLocale, readHoldLocale, writeHoldLocale } from "./hold-locale";

function memoryStorage(initial: Record<string, string> = {}, failing = false) {
  const map = new Map(Object.entries(initial));
  return {
    map,
    getItem: (key: string) => {
      if (failing) throw new Error("storage disabled");
      return map.get(key) ?? null;
    },
    setItem: (key: string, value: string) => {
      if (failing) throw new Error("quota exceeded");
      map.set(key, value);
    },
  };
}

const IDENTITY = "q83vEjRWeJq83vEjRWeJq83vEjRWeJq83vEjRWeJq8M=";

describe("hold locale", () => {
  it("is kept under the prefix and the identity key", () => {
    const storage = memoryStorage();
    writeHoldLocale(IDENTITY, "fr", storage);
    expect(storage.map.get(`velmorant:hold-locale:v1:${IDENTITY}`)).toBe("fr");
    expect(holdLocaleKey("k")).toBe("velmorant:hold-locale:v1:k");
  });

  it.each([
    ["a stored interface locale", { [holdLocaleKey(IDENTITY)]: "fr" }, IDENTITY, "fr"],
    ["nothing stored", {}, IDENTITY, "en-US"],
    ["another identity's locale", { [holdLocaleKey("other")]: "de" }, IDENTITY, "en-US"],
    ["a value that is no locale", { [holdLocaleKey(IDENTITY)]: "xx" }, IDENTITY, "en-US"],
    ["no held identity", { [holdLocaleKey(IDENTITY)]: "fr" }, null, "en-US"],
  ] as const)("the hold screen speaks %s", (_name, entries, held, expected) => {
    expect(holdScreenLocale(held, "en-US", memoryStorage(entries))).toBe(expected);
  });

  it("survives a failing storage", () => {
    const storage = memoryStorage({}, true);
    expect(() => writeHoldLocale(IDENTITY, "fr", storage)).not.toThrow();
    expect(readHoldLocale(IDENTITY, storage)).toBeUndefined();
  });

  it("writes nothing for an unknown locale or an empty identity", () => {
    const storage = memoryStorage();
    writeHoldLocale(IDENTITY, "xx", storage);
    writeHoldLocale("", "fr", storage);
    expect(storage.map.size).toBe(0);
  });
});
