import { createHash } from "node:crypto";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ACCEPTANCE_REFUSED, ACCEPTANCE_STORAGE_KEY, hasValidAcceptance, recordAcceptance } from "./acceptance";
import { DIGEST_UNAVAILABLE, EMPTY_DOCUMENT, agreementDigest } from "./agreement-digest";
import { agreementResources, isAgreementSetComplete, type AgreementResources } from "./agreement-resources";
import { isScrolledToEnd } from "./scroll-end";

const sha = (text: string) => createHash("sha256").update(text, "utf8").digest("hex");

const resources: AgreementResources = {
  version: "1.0",
  status: "OWNER_APPROVED",
  sourceCanonicalSha256: sha("en"),
  languages: ["en-US", "fr"].map((id) => ({
    id,
    name: id,
    file: `${id}.txt`,
    sha256: sha(id),
    labelsSha256: sha(""),
    nsisSha256: sha(""),
    reviewStatus: "OWNER_APPROVED",
    termsVersion: "1.0",
    ageClause: "18",
    text: id,
    accept: "A",
    decline: "D",
    title: "T",
    readToEnd: "R",
    languageLabel: "L",
  })),
};

afterEach(() => vi.unstubAllGlobals());

describe("isScrolledToEnd", () => {
  it.each([
    [600, 1000, 400, true],
    [599, 1000, 400, true], // one pixel short
    [601, 1000, 400, true], // one pixel past (fractional layouts)
    [598, 1000, 400, false],
    [602, 1000, 400, false],
    [0, 400, 400, true],
    [0, 401, 400, true],
    [-1, 400, 400, false],
    [0, 399, 400, false],
    [0, 0, 0, false],
    [Number.NaN, 1000, 400, false],
    [600, Number.POSITIVE_INFINITY, 400, false],
  ])("offset %d of %d with %d visible: %s", (offset, height, visible, expected) => {
    expect(isScrolledToEnd(offset, height, visible)).toBe(expected);
  });
});

describe("agreementDigest", () => {
  it("is the lowercase hex SHA-256 of the UTF-8 bytes", async () => {
    expect(await agreementDigest("فارسی 简体中文")).toBe(sha("فارسی 简体中文"));
  });

  it("refuses a blank text", async () => {
    await expect(agreementDigest(" \n\t")).rejects.toThrow(EMPTY_DOCUMENT);
  });

  it("refuses to run without a Web Crypto digest", async () => {
    vi.stubGlobal("crypto", {});
    await expect(agreementDigest("text")).rejects.toThrow(DIGEST_UNAVAILABLE);
  });
});

describe("acceptance record", () => {
  const store = (value: unknown) => ({ getItem: (key: string) => (key === ACCEPTANCE_STORAGE_KEY ? JSON.stringify(value) : null) });
  const valid = { version: "1.0", language: "fr", contentSha256: sha("fr"), acceptedAt: "2026-12-16T12:00:00.000Z", action: "ACCEPT" };

  it.each([
    ["valid", valid, true],
    ["an array", [valid], false],
    ["null", null, false],
    ["a number as time", { ...valid, acceptedAt: 1 }, false],
    ["a missing action", { ...valid, action: undefined }, false],
  ])("%s: %s", (_case, record, expected) => {
    expect(hasValidAcceptance(resources, store(record))).toBe(expected);
  });

  it("asks again for an acceptance of the earlier agreement version, and keeps one of the current version", () => {
    const english = agreementResources.languages[0]!;
    const accepted = { language: "en-US", contentSha256: english.sha256, acceptedAt: "2026-12-16T12:00:00.000Z", action: "ACCEPT" };
    expect(agreementResources.version).toBe("1.3");
    for (const version of ["1.0", "1.1", "1.2"]) {
      expect(hasValidAcceptance(agreementResources, store({ ...accepted, version })), version).toBe(false);
    }
    expect(hasValidAcceptance(agreementResources, store({ ...accepted, version: "1.3" }))).toBe(true);
  });

  it("asks again for an acceptance stored by the 1.2 agreement, whatever its version member says", () => {
    // What a 1.2 acceptance of the English and the French texts holds: those texts' digests.
    const english12 = "c78e9f07b1db4982c60d20ec06d72989887c375d084aca1907ccbe3eb83e48d0";
    const french12 = "07adf756a4fbe174f7577d6de62bd48a3d573aa9dc5dcd3e70cf4fc44fc3da92";
    const stored = { acceptedAt: "2026-12-16T12:00:00.000Z", action: "ACCEPT" };
    expect(agreementResources.languages.map((language) => language.sha256)).not.toContain(english12);
    expect(agreementResources.languages.map((language) => language.sha256)).not.toContain(french12);
    for (const [language, contentSha256] of [["en-US", english12], ["fr", french12]]) {
      for (const version of ["1.2", "1.3"]) {
        expect(hasValidAcceptance(agreementResources, store({ ...stored, version, language, contentSha256 })), `${language} ${version}`).toBe(false);
      }
    }
  });

  it("counts a storage that throws as no acceptance", () => {
    expect(
      hasValidAcceptance(resources, {
        getItem: () => {
          throw new Error("storage disabled");
        },
      }),
    ).toBe(false);
  });

  it.each([
    ["another action", { languageId: "fr", action: "DECLINE", now: new Date() }, resources],
    ["an unknown language", { languageId: "de", action: "ACCEPT", now: new Date() }, resources],
    ["an invalid time", { languageId: "fr", action: "ACCEPT", now: new Date(Number.NaN) }, resources],
    ["an empty version", { languageId: "fr", action: "ACCEPT", now: new Date() }, { ...resources, version: "" }],
    [
      "an upper-case hash",
      { languageId: "fr", action: "ACCEPT", now: new Date() },
      { ...resources, languages: resources.languages.map((l) => ({ ...l, sha256: l.sha256.toUpperCase() })) },
    ],
    [
      "a language not approved",
      { languageId: "fr", action: "ACCEPT", now: new Date() },
      { ...resources, languages: resources.languages.map((l) => (l.id === "en-US" ? { ...l, reviewStatus: "DRAFT" } : l)) },
    ],
  ])("refuses to record %s", (_case, request, set) => {
    const setItem = vi.fn();
    expect(() => recordAcceptance(set, request, { setItem })).toThrow(ACCEPTANCE_REFUSED);
    expect(setItem).not.toHaveBeenCalled();
  });
});

describe("the built-in agreement set", () => {
  it("guards the window only when complete: 14 approved records with distinct ids", () => {
    expect(isAgreementSetComplete(agreementResources)).toBe(agreementResources.languages.length === 14);
    expect(isAgreementSetComplete(resources)).toBe(false);
  });
});
