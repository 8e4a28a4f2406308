// The setup page's lookups in the current locale: its own table, the password checklist's table
// and the general texts.

import { passwordText } from "../../i18n/password-text";
import type { PasswordTextKey } from "../../i18n/password-text-en";
import { setupText, type SetupTextParams } from "../../i18n/setup-text";
import type { SetupKey } from "../../i18n/setup-text-en";

// General texts used here, until the shared general table is in place.
const generalEn: Record<string, string> = { error: "Something went wrong", back: "Back", loading: "Loading…" };

export function useSetupTexts() {
  const locale: string = "en-US";
  const general = (key: string): string => generalEn[key] ?? key;
  return {
    locale,
    setup: (key: SetupKey, params?: SetupTextParams): string => setupText(locale, key, params, general),
    password: (key: PasswordTextKey): string => passwordText(locale, key),
    general,
  };
}
