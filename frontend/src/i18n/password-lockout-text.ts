// Texts for a password refused during the lockout that follows wrong vault passwords (the native
// side answers "security hold is active"), shared by the unlock form and the payment dialog.
// Other locales' texts come with each locale's chunk; until it has loaded, English.

import { chunkedText, defineChunkedTable } from "./chunked-table";
import { passwordFailureKind, passwordLockout } from "../lib/password-lockout";
import type { Locale } from "./locales";
import { fillPlaceholders, txText } from "./lookups";
import type { TextParameters } from "./tables";

const passwordLockoutEn = {
  lockoutSeconds: "Too many wrong passwords. Try again in {seconds} s.",
  lockoutMoment: "Too many wrong passwords. Try again in a moment.",
} as const;

export type PasswordLockoutKey = keyof typeof passwordLockoutEn;

export const passwordLockoutTable = defineChunkedTable("passwordLockout", "password lockout", passwordLockoutEn);

export function passwordLockoutText(locale: string, key: PasswordLockoutKey, parameters: TextParameters = {}): string {
  return fillPlaceholders(chunkedText(passwordLockoutTable, locale, key), parameters);
}

/**
 * The localized text of a failed vault-password check: a wrong password, or the lockout with the
 * seconds left when they are known. Undefined for any other failure.
 */
export function vaultPasswordFailureText(locale: Locale, failure: unknown, now: number = Date.now()): string | undefined {
  const kind = passwordFailureKind(failure);
  if (kind === "incorrect") return txText(locale, "txIncorrectVaultPassword");
  if (kind !== "lockout") return undefined;
  const seconds = passwordLockout.secondsLeft(now);
  return seconds === undefined ? passwordLockoutText(locale, "lockoutMoment") : passwordLockoutText(locale, "lockoutSeconds", { seconds });
}
