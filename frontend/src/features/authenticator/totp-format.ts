// The forms of the second factor as the page handles them: authenticator codes, backup codes,
// the setup key of an enrolment and the otpauth URI handed to the authenticator app.

export const BACKUP_CODE_FORMAT = "hex128-v2";
export const BACKUP_CODE_COUNT = 10;
export const TOTP_CODE_LENGTH = 6;
export const BACKUP_CODE_MAX_LENGTH = 32;
export const SETUP_KEY_MIN_LENGTH = 16;
export const SETUP_KEY_MAX_LENGTH = 128;
export const TOTP_ISSUER = "Velmorant";
export const TOTP_ACCOUNT = "customer";

export const INVALID_SETUP_KEY = "The server returned an invalid Authenticator setup key.";
export const ISSUER_AND_ACCOUNT_REQUIRED = "Authenticator account and issuer are required.";

const SIX_DIGITS = /^[0-9]{6}$/;
const BACKUP_CODE = /^(?:[0-9A-Fa-f]{10}|[0-9A-Fa-f]{32})$/;
const LISTED_BACKUP_CODE = /^(?:[0-9A-F]{10}|[0-9A-F]{32})$/;
const BASE32 = /^[A-Z2-7]+$/;

/** What a code field keeps of typed text: six digits, or in backup mode up to 32 upper-case hex characters. */
export function normalizeCodeInput(text: string, backupMode: boolean): string {
  if (backupMode) return text.toUpperCase().replace(/[^0-9A-F]/g, "").slice(0, BACKUP_CODE_MAX_LENGTH);
  return text.replace(/[^0-9]/g, "").slice(0, TOTP_CODE_LENGTH);
}

export function isTotpCode(text: string): boolean {
  return SIX_DIGITS.test(text);
}

/** A backup code: 10 or 32 hexadecimal characters of either case. */
export function isBackupCode(text: string): boolean {
  return BACKUP_CODE.test(text);
}

export function isValidCode(text: string, backupMode: boolean): boolean {
  return backupMode ? isBackupCode(text) : isTotpCode(text);
}

/** The setup key in the form the authenticator app takes; throws when the service sent no usable key. */
export function normalizeSetupKey(secret: unknown): string {
  const key = (typeof secret === "string" ? secret : "")
    .toUpperCase()
    .replace(/[\s-]/g, "")
    .replace(/=+$/, "");
  if (key.length < SETUP_KEY_MIN_LENGTH || key.length > SETUP_KEY_MAX_LENGTH || !BASE32.test(key)) {
    throw new Error(INVALID_SETUP_KEY);
  }
  return key;
}

export function otpauthUri(key: string, issuer: string = TOTP_ISSUER, account: string = TOTP_ACCOUNT): string {
  const trimmedIssuer = issuer.trim();
  const trimmedAccount = account.trim();
  if (trimmedIssuer === "" || trimmedAccount === "") throw new Error(ISSUER_AND_ACCOUNT_REQUIRED);
  const encodedIssuer = encodeURIComponent(trimmedIssuer);
  return (
    `otpauth://totp/${encodedIssuer}:${encodeURIComponent(trimmedAccount)}` +
    `?secret=${encodeURIComponent(key)}&issuer=${encodedIssuer}&algorithm=SHA1&digits=6&period=30`
  );
}

/** A list of backup codes from the service: exactly ten distinct upper-case codes of 10 or 32 hex characters. */
export function isValidBackupCodeList(codes: unknown): codes is string[] {
  return (
    Array.isArray(codes) &&
    codes.length === BACKUP_CODE_COUNT &&
    codes.every((code) => typeof code === "string" && LISTED_BACKUP_CODE.test(code)) &&
    new Set(codes).size === BACKUP_CODE_COUNT
  );
}
