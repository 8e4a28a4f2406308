// The new-password checklist's text lookup: the locale's table, English when it has none.

import { localeEntry, type FeatureTable } from "./feature-table";
import { passwordTextEn, type PasswordTextKey } from "./password-text-en";

export const passwordTexts: FeatureTable<Readonly<Record<PasswordTextKey, string>>> = {
  "en-US": passwordTextEn,
  "en-CA": passwordTextEn,
};

export function passwordText(locale: string, key: PasswordTextKey): string {
  return localeEntry(passwordTexts, locale)[key];
}
