import { describe, expect, it } from "vitest";
import { factorCodeValid, phraseHasRestoreLength, phraseProblem, readAuthorization, RESTORE_NOT_AUTHORISED } from "./restore-rules";

const words = (count: number, separator = " ") => Array.from({ length: count }, (_, i) => `w${i}`).join(separator);

describe("restore phrase length", () => {
  it.each([
    ["12 words", words(12), true],
    ["18 words", words(18), true],
    ["24 words", words(24), true],
    ["15 words", words(15), false],
    ["21 words", words(21), false],
    ["empty", "", false],
    ["blank", " \t\n ", false],
    ["12 words with tabs and line breaks", `  ${words(6, "\t")}\n\n${words(6, " \r\n ")}  `, true],
    ["24 words mixed", words(24, " \t\n"), true],
    ["11 words", words(11), false],
  ])("%s → %s", (_name, phrase, expected) => {
    expect(phraseHasRestoreLength(phrase)).toBe(expected);
  });
});

describe("factor code", () => {
  it.each([
    ["123456", false, true],
    [" 123456 ", false, true],
    ["12345", false, false],
    ["1234567", false, false],
    ["12a456", false, false],
    ["０１２３４５", false, false],
    ["abcdef0123", false, false],
    ["abcdef0123", true, true],
    ["ABCDEF0123", true, true],
    ["0123456789abcdef0123456789ABCDEF", true, true],
    ["123456", true, false],
    ["abcdef012", true, false],
    ["abcdef01234", true, false],
    ["ghijkl0123", true, false],
  ])("%j (backup mode %s) → %s", (code, backup, expected) => {
    expect(factorCodeValid(code, backup)).toBe(expected);
  });
});

describe("restore authorization answer", () => {
  it.each([
    [{ status: "MFA_REQUIRED" }, "factor-required"],
    [{ status: "MFA_REJECTED" }, "factor-rejected"],
    [{ status: "MFA_LOCKED" }, "factor-locked"],
    [{ status: "APPROVED", payloadBase64: "cA==", signatureBase64: "cw==" }, "approved"],
  ])("%o → %s", (reply, kind) => {
    expect(readAuthorization(reply).kind).toBe(kind);
  });

  it.each([
    [{ status: "APPROVED", payloadBase64: "cA==" }],
    [{ status: "APPROVED", signatureBase64: "cw==" }],
    [{ status: "APPROVED", payloadBase64: "", signatureBase64: "cw==" }],
    [{ status: "APPROVED", payloadBase64: 1, signatureBase64: "cw==" }],
    [{ status: "DENIED" }],
    [{}],
    [null],
    ["APPROVED"],
  ])("%o is not an authorisation", (reply) => {
    expect(() => readAuthorization(reply)).toThrow(RESTORE_NOT_AUTHORISED);
  });
});

describe("what is wrong with a typed phrase", () => {
  const list = new Set(["abandon", "about", "zoo"]);
  it.each([
    ["", null],
    [Array(12).fill("abandon").join(" "), null],
    [`${Array(23).fill("abandon").join(" ")}  About`, null],
    [Array(15).fill("abandon").join(" "), { kind: "wordCount", count: 15 }],
    [Array(21).fill("zoo").join("\n"), { kind: "wordCount", count: 21 }],
    [`abandon abandn ${Array(10).fill("zoo").join(" ")}`, { kind: "unknownWord", position: 2 }],
    ["x".repeat(1024), { kind: "unknownWord", position: 1 }],
  ])("%j: %j", (phrase, problem) => {
    expect(phraseProblem(phrase, list)).toEqual(problem);
  });

  it("counts words alone while the word list is not at hand", () => {
    expect(phraseProblem("abandn abandon", undefined)).toEqual({ kind: "wordCount", count: 2 });
  });
});
