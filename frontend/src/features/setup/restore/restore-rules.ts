// The restore card's rules: which phrases may be sent, which factor codes, and what the
// service's answer to a restore authorization means.

import { isRecord } from "../../../api/api-runtime";
import { isBackupCode, isTotpCode } from "../../../session/second-factor";

export const RESTORE_WORD_COUNTS: readonly number[] = [12, 18, 24];

export const RESTORE_NOT_AUTHORISED = "Restoration was not authorised.";
export const FACTOR_REJECTED = "Invalid or already-used verification code.";
export const FACTOR_LOCKED = "Authenticator temporarily locked. Try again later.";
export const COMPLETION_FAILED =
  "Wallet saved after authorisation, but server completion failed. Do not attempt another restoration until its status is checked.";

/** The phrase trimmed and split on runs of white space. */
export function phraseWords(phrase: string): string[] {
  const trimmed = phrase.trim();
  return trimmed === "" ? [] : trimmed.split(/\s+/);
}

export function phraseHasRestoreLength(phrase: string): boolean {
  return RESTORE_WORD_COUNTS.includes(phraseWords(phrase).length);
}

/** Six decimal digits, or in backup-code mode 10 or 32 hexadecimal characters; trimmed first. */
export function factorCodeValid(code: string, backupMode: boolean): boolean {
  const trimmed = code.trim();
  return backupMode ? isBackupCode(trimmed) : isTotpCode(trimmed);
}

export type Authorization =
  | { kind: "factor-required" }
  | { kind: "factor-rejected" }
  | { kind: "factor-locked" }
  | { kind: "approved"; payloadBase64: string; signatureBase64: string };

const nonEmpty = (value: unknown): value is string => typeof value === "string" && value !== "";

/** The service's answer; anything not understood, or an approval without its grant, is refused. */
export function readAuthorization(reply: unknown): Authorization {
  const status = isRecord(reply) ? reply.status : undefined;
  if (status === "MFA_REQUIRED") return { kind: "factor-required" };
  if (status === "MFA_REJECTED") return { kind: "factor-rejected" };
  if (status === "MFA_LOCKED") return { kind: "factor-locked" };
  if (status === "APPROVED" && isRecord(reply) && nonEmpty(reply.payloadBase64) && nonEmpty(reply.signatureBase64)) {
    return { kind: "approved", payloadBase64: reply.payloadBase64, signatureBase64: reply.signatureBase64 };
  }
  throw new Error(RESTORE_NOT_AUTHORISED);
}

/** Far above a phrase of 24 words; a longer paste is cut at once. */
export const PHRASE_MAX_LENGTH = 1024;

export type PhraseProblem = { kind: "wordCount"; count: number } | { kind: "unknownWord"; position: number };

/**
 * What is visibly wrong with a typed phrase: the first word (1-based) that is not in the English
 * word list (when the list is at hand), else a word count other than 12, 18 or 24. The native side
 * still checks the whole phrase, its checksum included.
 */
export function phraseProblem(phrase: string, wordList: ReadonlySet<string> | undefined): PhraseProblem | null {
  const words = phraseWords(phrase);
  if (words.length === 0) return null;
  if (wordList !== undefined) {
    const unknown = words.findIndex((word) => !wordList.has(word.toLowerCase()));
    if (unknown >= 0) return { kind: "unknownWord", position: unknown + 1 };
  }
  return RESTORE_WORD_COUNTS.includes(words.length) ? null : { kind: "wordCount", count: words.length };
}
