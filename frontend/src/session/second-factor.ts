// The second factor's value rules: TOTP codes, backup codes and lists of them, and the setup key
// handed to an authenticator app.

export const BACKUP_CODE_FORMAT = "hex128-v2";
export const AUTHENTICATOR_ISSUER = "Velmorant";
export const AUTHENTICATOR_ACCOUNT = "customer";
export const BACKUP_CODE_COUNT = 10;

export const INVALID_SETUP_KEY = "The server returned an invalid Authenticator setup key.";
export const AUTHENTICATOR_LABEL_REQUIRED = "Authenticator account and issuer are required.";

/** Exactly six decimal digits. */
export function isTotpCode(code: string): boolean {
  return /^[0-9]{6}$/.test(code);
}

/** 10 or 32 hexadecimal characters (the longer form carries 128 bits). */
export function isBackupCode(code: string): boolean {
  return /^(?:[0-9A-Fa-f]{10}|[0-9A-Fa-f]{32})$/.test(code);
}

/** A list of backup codes from the service: exactly 10 distinct upper-case hexadecimal codes. */
export function isBackupCodeList(value: unknown): value is string[] {
  if (!Array.isArray(value) || value.length !== BACKUP_CODE_COUNT) return false;
  if (!value.every((code) => typeof code === "string" && /^(?:[0-9A-F]{10}|[0-9A-F]{32})$/.test(code))) return false;
  return new Set(value).size === BACKUP_CODE_COUNT;
}

/** The setup key in canonical form: upper case, no blanks, "-" or trailing "=". */
export function normalizeSetupKey(secret: unknown): string {
  if (typeof secret !== "string") throw new Error(INVALID_SETUP_KEY);
  const key = secret.toUpperCase().replace(/[\s-]/g, "").replace(/=+$/, "");
  if (!/^[A-Z2-7]{16,128}$/.test(key)) throw new Error(INVALID_SETUP_KEY);
  return key;
}

/** The otpauth URI an authenticator app scans. */
export function authenticatorUri(
  secret: string,
  issuer: string = AUTHENTICATOR_ISSUER,
  account: string = AUTHENTICATOR_ACCOUNT,
): string {
  const cleanIssuer = issuer.trim();
  const cleanAccount = account.trim();
  if (cleanIssuer === "" || cleanAccount === "") throw new Error(AUTHENTICATOR_LABEL_REQUIRED);
  const key = normalizeSetupKey(secret);
  const i = encodeURIComponent(cleanIssuer);
  return `otpauth://totp/${i}:${encodeURIComponent(cleanAccount)}?secret=${encodeURIComponent(key)}&issuer=${i}&algorithm=SHA1&digits=6&period=30`;
}

export type FactorKind = "authenticator" | "backup";

/** What a code field keeps of typed text: up to 6 digits, or up to 32 hexadecimal characters upper-cased. */
export function normalizeFactorInput(kind: FactorKind, text: string): string {
  if (kind === "authenticator") return text.replace(/[^0-9]/g, "").slice(0, 6);
  return text.replace(/[^0-9A-Fa-f]/g, "").toUpperCase().slice(0, 32);
}

/** True when the code has the chosen kind's form. */
export function factorCodeComplete(kind: FactorKind, code: string): boolean {
  return kind === "authenticator" ? isTotpCode(code) : isBackupCode(code);
}

/** The request members that carry a second-factor code. */
export function factorMembers(kind: FactorKind, code: string): { totpCode: string } | { backupCode: string } {
  return kind === "authenticator" ? { totpCode: code } : { backupCode: code };
}
