// Text lookups of the authenticator screens in the active locale: their own tables, the setup
// page's labels, and the general and settings texts. In Arabic the setup page's labels read
// "المصادقة" where the English word "Authenticator" stands.

import { useLocale, useSettingsText, type GeneralKey, type SettingsKey } from "../../i18n";
import { authenticatorText, authenticatorManagementText } from "../../i18n/authenticator-text";
import type { AuthenticatorManagementTextKey, AuthenticatorTextKey } from "../../i18n/authenticator-text-en";
import { setupText } from "../../i18n/setup-text";
import type { SetupKey } from "../../i18n/setup-text-en";

const ARABIC_AUTHENTICATOR = "المصادقة";

export function useAuthenticatorText() {
  const { locale, t } = useLocale();
  const settings = useSettingsText();
  return {
    locale,
    a: (key: AuthenticatorTextKey): string => authenticatorText(locale, key),
    m: (key: AuthenticatorManagementTextKey): string => authenticatorManagementText(locale, key),
    s: (key: SetupKey): string => {
      const text = setupText(locale, key, undefined, (k) => t(k as GeneralKey));
      return locale === "ar" ? text.replaceAll("Authenticator", ARABIC_AUTHENTICATOR) : text;
    },
    /** General texts, and the settings texts that the general table lacks. */
    g: (key: GeneralKey | SettingsKey): string => settings.t(key),
  };
}
