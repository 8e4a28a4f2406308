// The four outcomes a contact operation can fail with. Every other failure (a decoder's text, a
// native refusal, a broken record) is reduced to one of them before it reaches a screen.

export type ContactErrorCode = "invalid" | "duplicate" | "conflict" | "unavailable";

export const CONTACT_ERROR_CODES: readonly ContactErrorCode[] = ["invalid", "duplicate", "conflict", "unavailable"];

export class ContactError extends Error {
  readonly code: ContactErrorCode;

  constructor(code: ContactErrorCode) {
    super(code);
    this.name = "ContactError";
    this.code = code;
  }
}

/** The code of a contact failure; anything that is not one of the four becomes "unavailable". */
export function contactErrorCode(reason: unknown): ContactErrorCode {
  return reason instanceof ContactError ? reason.code : "unavailable";
}
