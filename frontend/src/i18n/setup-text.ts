// The setup page's text lookup: the table of the locale (its chunk's, once loaded), else English,
// else the application's general table, else the key itself. Every {{name}} is replaced by the
// value given for name.

import { chunkedEntry, defineChunkedTable } from "./chunked-table";
import { setupTextEn, setupTextEnCa, type SetupKey } from "./setup-text-en";

export type SetupTextTable = Partial<Record<SetupKey, string>>;
export type SetupTextParams = Readonly<Record<string, string | number>>;

export const setupTable = defineChunkedTable("setup", "setup page", setupTextEn, setupTextEnCa);

const PLACEHOLDER = /\{\{([A-Za-z0-9_]+)\}\}/g;

/** Replaces every {{name}} that has a value; others stay as written. */
export function fillSetupPlaceholders(text: string, params?: SetupTextParams): string {
  if (params === undefined) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) =>
    Object.hasOwn(params, name) ? String(params[name]) : whole,
  );
}

export function setupText(
  locale: string,
  key: SetupKey | (string & {}),
  params?: SetupTextParams,
  general?: (key: string) => string,
): string {
  const table = chunkedEntry(setupTable, locale) as Readonly<Record<string, string | undefined>>;
  const text = (Object.hasOwn(table, key) ? table[key] : undefined) ?? general?.(key) ?? key;
  return fillSetupPlaceholders(text, params);
}

/** The labels of a credential step: the vault password and the two kinds of second-factor code. */
export function credentialLabels(locale: string): { password: string; factor: Readonly<Record<"authenticator" | "backup", string>> } {
  return {
    password: setupText(locale, "vaultPassword"),
    factor: { authenticator: setupText(locale, "useAuthenticatorCode"), backup: setupText(locale, "useBackupCode") },
  };
}
