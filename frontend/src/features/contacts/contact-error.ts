// The four outcomes a contact operation can fail with. Every other failure (a decoder's text, a
// native refusal, a broken record) is reduced to one of them before it reaches a screen. An
// "unavailable" book may also carry the kind of its cause, when the native side named one the
// user can act on.

export type ContactErrorCode = "invalid" | "duplicate" | "conflict" | "unavailable";

export const CONTACT_ERROR_CODES: readonly ContactErrorCode[] = ["invalid", "duplicate", "conflict", "unavailable"];

/**
 * Why a book is unavailable: a full disk, a folder that cannot be written, a damaged file, a locked
 * keyring, a key gone from the keyring (the saved book can never be read again; a new one can be
 * started), a key in a keyring other than the default one, a key only in a locked keyring other
 * than the default one, or no default keyring at all.
 */
export type ContactUnavailableCause =
  | "diskFull"
  | "readOnly"
  | "damaged"
  | "keyring"
  | "keyMissing"
  | "otherKeyring"
  | "lockedOtherKeyring"
  | "noDefaultKeyring";

export const CONTACT_UNAVAILABLE_CAUSES: readonly ContactUnavailableCause[] = [
  "diskFull",
  "readOnly",
  "damaged",
  "keyring",
  "keyMissing",
  "otherKeyring",
  "lockedOtherKeyring",
  "noDefaultKeyring",
];

/** The one cause after which the user may start a new book: the old one's key is gone for good. */
export const NEW_BOOK_CAUSE: ContactUnavailableCause = "keyMissing";

export class ContactError extends Error {
  readonly code: ContactErrorCode;
  /** The kind of cause of an "unavailable" failure, or null when none is known. */
  readonly causeKind: ContactUnavailableCause | null;

  constructor(code: ContactErrorCode, causeKind: ContactUnavailableCause | null = null) {
    super(code);
    this.name = "ContactError";
    this.code = code;
    this.causeKind = code === "unavailable" ? causeKind : null;
  }
}

/** The code of a contact failure; anything that is not one of the four becomes "unavailable". */
export function contactErrorCode(reason: unknown): ContactErrorCode {
  return reason instanceof ContactError ? reason.code : "unavailable";
}

/** The kind of cause of a contact failure, or null when it has none. */
export function contactErrorCause(reason: unknown): ContactUnavailableCause | null {
  return reason instanceof ContactError ? reason.causeKind : null;
}
