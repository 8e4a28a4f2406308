// The code fields of the authenticator screens: what a field keeps of typed text, and when a code
// is complete. The value rules themselves (codes, backup-code lists, setup key, otpauth URI) are
// the session's.

import { isBackupCode, isTotpCode } from "../../session/second-factor";

export {
  BACKUP_CODE_COUNT,
  BACKUP_CODE_FORMAT,
  authenticatorUri,
  isBackupCode,
  isBackupCodeList,
  isTotpCode,
  normalizeSetupKey,
} from "../../session/second-factor";

export const TOTP_CODE_LENGTH = 6;
export const BACKUP_CODE_MAX_LENGTH = 32;

/** What a code field keeps of typed text: six digits, or in backup mode up to 32 upper-case hex characters. */
export function normalizeCodeInput(text: string, backupMode: boolean): string {
  if (backupMode) return text.toUpperCase().replace(/[^0-9A-F]/g, "").slice(0, BACKUP_CODE_MAX_LENGTH);
  return text.replace(/[^0-9]/g, "").slice(0, TOTP_CODE_LENGTH);
}

/** Backup mode needs 10 or 32 hexadecimal characters (either case); otherwise exactly six digits. */
export function isValidCode(text: string, backupMode: boolean): boolean {
  return backupMode ? isBackupCode(text) : isTotpCode(text);
}
