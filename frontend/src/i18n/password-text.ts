// The new-password checklist's text lookup: the locale's table, English when the locale has none.

import { passwordTextEn, type PasswordTextKey } from "./password-text-en";

const tables: Record<string, Record<PasswordTextKey, string>> = {
  "en-US": passwordTextEn,
  "en-CA": passwordTextEn,
};

export function passwordText(locale: string, key: PasswordTextKey): string {
  return (tables[locale] ?? passwordTextEn)[key];
}
