import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
// @ts-expect-error -- a plain script without declarations
import { TERMS_RESOURCES_FILE, TERMS_SOURCE_DIR, buildAgreementResources, serializeResources, sha256Hex } from "./terms-records.mjs";

const ENGLISH_LABELS = {
  title: "Velmorant Wallet Terms of Service",
  readToEnd: "Read the complete agreement. Scroll to the bottom, then explicitly select ACCEPT.",
  accept: "ACCEPT",
  decline: "DECLINE",
  languageLabel: "Language",
};

const LANGUAGES = [
  ["en-US", "English (United States)", "canonical-en-US.txt"],
  ["fr", "Français", "fr.txt"],
  ["de", "Deutsch", "de.txt"],
  ["it", "Italiano", "it.txt"],
  ["es", "Español", "es.txt"],
  ["pt-BR", "Português (Brasil)", "pt-BR.txt"],
  ["ru", "Русский", "ru.txt"],
  ["ja", "日本語", "ja.txt"],
  ["ko", "한국어", "ko.txt"],
  ["vi", "Tiếng Việt", "vi.txt"],
  ["nl", "Nederlands", "nl.txt"],
  ["tr", "Türkçe", "tr.txt"],
  ["fa", "فارسی", "fa.txt"],
  ["zh-CN", "简体中文", "zh-CN.txt"],
];

describe("agreement records", () => {
  const { resources, missing } = buildAgreementResources();

  it("holds the 14 languages in their order, all approved, each with labels of its own", () => {
    expect(missing).toEqual([]);
    expect(resources.status).toBe("OWNER_APPROVED");
    expect(resources.version).toBe("1.3");
    expect(resources.languages.map((r: { id: string; name: string; file: string }) => [r.id, r.name, r.file])).toEqual(LANGUAGES);
    for (const record of resources.languages.slice(1)) {
      // Every other language's title names the product in capitals.
      expect(record.title).toContain("VELMORANT WALLET");
      for (const label of ["title", "accept", "decline", "readToEnd", "languageLabel", "ageClause"]) {
        expect(record[label], `${record.id} ${label}`).not.toBe(resources.languages[0][label]);
      }
      expect(record.readToEnd).toContain(record.accept);
    }
  });

  it("the committed resources are exactly what the sources build", () => {
    expect(readFileSync(TERMS_RESOURCES_FILE, "utf8")).toBe(serializeResources(resources));
  });

  it("every hash is the SHA-256 of its source file's bytes", () => {
    for (const record of resources.languages) {
      expect(record.sha256).toBe(sha256Hex(readFileSync(join(TERMS_SOURCE_DIR, record.file))));
      expect(record.labelsSha256).toBe(sha256Hex(readFileSync(join(TERMS_SOURCE_DIR, `${record.id}.labels.json`))));
      expect(record.nsisSha256).toBe("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
      expect(record.sha256).toMatch(/^[0-9a-f]{64}$/);
      expect(record.termsVersion).toBe("1.3");
      expect(record.reviewStatus).toBe("OWNER_APPROVED");
      expect(record.text).toContain(record.ageClause);
    }
    expect(resources.sourceCanonicalSha256).toBe(resources.languages[0].sha256);
  });

  it("every text names the version it is, on its second line, in its own digits", () => {
    for (const record of resources.languages) {
      const versionLine = record.text.split("\n")[1];
      expect(versionLine, record.id).toMatch(record.id === "fa" ? /^نسخه ۱٫۳$/ : / 1\.3$/);
    }
  });

  it("the English record carries the fixed labels and a text of 6,000 to 14,000 characters", () => {
    const english = resources.languages[0];
    expect(english).toMatchObject({ id: "en-US", name: "English (United States)", file: "canonical-en-US.txt", ...ENGLISH_LABELS });
    const length = [...english.text].length;
    expect(length).toBeGreaterThanOrEqual(6000);
    expect(length).toBeLessThanOrEqual(14000);
    expect(english.ageClause).toMatch(/18 years old.*age of majority/);
  });
});
