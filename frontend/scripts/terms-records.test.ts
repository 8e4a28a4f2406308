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

describe("agreement records", () => {
  const { resources } = buildAgreementResources();

  it("the committed resources are exactly what the sources build", () => {
    expect(readFileSync(TERMS_RESOURCES_FILE, "utf8")).toBe(serializeResources(resources));
  });

  it("every hash is the SHA-256 of its source file's bytes", () => {
    for (const record of resources.languages) {
      expect(record.sha256).toBe(sha256Hex(readFileSync(join(TERMS_SOURCE_DIR, record.file))));
      expect(record.labelsSha256).toBe(sha256Hex(readFileSync(join(TERMS_SOURCE_DIR, `${record.id}.labels.json`))));
      expect(record.nsisSha256).toBe("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
      expect(record.sha256).toMatch(/^[0-9a-f]{64}$/);
      expect(record.termsVersion).toBe("1.0");
      expect(record.reviewStatus).toBe("OWNER_APPROVED");
      expect(record.text).toContain(record.ageClause);
    }
    expect(resources.sourceCanonicalSha256).toBe(resources.languages[0].sha256);
  });

  it("the English record carries the fixed labels and a text of 6,000 to 9,000 characters", () => {
    const english = resources.languages[0];
    expect(english).toMatchObject({ id: "en-US", name: "English (United States)", file: "canonical-en-US.txt", ...ENGLISH_LABELS });
    const length = [...english.text].length;
    expect(length).toBeGreaterThanOrEqual(6000);
    expect(length).toBeLessThanOrEqual(9000);
    expect(english.ageClause).toMatch(/18 years old.*age of majority/);
  });
});
