// Texts for a secret the native side refused: a wrong vault password, backup password or recovery
// key (the native side answers "vault authentication failed" to each), and the lockout that follows
// wrong ones (it answers "security hold is active"). Shared by the unlock form, the payment dialog,
// the backup export and the imports.
// Other locales' texts come with each locale's chunk; until it has loaded, English.

import { chunkedText, defineChunkedTable } from "./chunked-table";
import { passwordFailureKind, passwordLockout } from "../lib/password-lockout";
import type { Locale } from "./locales";
import { fillPlaceholders, txText } from "./lookups";
import type { TextParameters } from "./tables";

const passwordLockoutEn = {
  lockoutSeconds: "Too many wrong passwords. Try again in {seconds} s.",
  lockoutMoment: "Too many wrong passwords. Try again in a moment.",
  incorrectBackupPassword: "Incorrect backup password.",
  incorrectRecoveryKey: "Incorrect Recovery Key.",
} as const;

export type PasswordLockoutKey = keyof typeof passwordLockoutEn;

export const passwordLockoutTable = defineChunkedTable("passwordLockout", "password lockout", passwordLockoutEn);

export function passwordLockoutText(locale: string, key: PasswordLockoutKey, parameters: TextParameters = {}): string {
  return fillPlaceholders(chunkedText(passwordLockoutTable, locale, key), parameters);
}

/** A secret the native side checks: the vault password, or one that opens a backup or a recovery package. */
export type CheckedSecret = "vaultPassword" | "backupPassword" | "recoveryKey";

/**
 * The localized text of a failed check of the secret: a wrong one, or the lockout with the seconds
 * left when they are known. Undefined for any other failure.
 */
export function secretFailureText(
  locale: Locale,
  secret: CheckedSecret,
  failure: unknown,
  now: number = Date.now(),
): string | undefined {
  const kind = passwordFailureKind(failure);
  if (kind === "incorrect") {
    if (secret === "backupPassword") return passwordLockoutText(locale, "incorrectBackupPassword");
    if (secret === "recoveryKey") return passwordLockoutText(locale, "incorrectRecoveryKey");
    return txText(locale, "txIncorrectVaultPassword");
  }
  if (kind !== "lockout") return undefined;
  const seconds = passwordLockout.secondsLeft(now);
  return seconds === undefined ? passwordLockoutText(locale, "lockoutMoment") : passwordLockoutText(locale, "lockoutSeconds", { seconds });
}

/** The localized text of a failed vault-password check (see `secretFailureText`). */
export function vaultPasswordFailureText(locale: Locale, failure: unknown, now: number = Date.now()): string | undefined {
  return secretFailureText(locale, "vaultPassword", failure, now);
}
