// Text lookups of the authenticator screens: their own table, the setup page's labels and the
// general texts, in the current locale. In Arabic the setup page's labels read "المصادقة" where
// the English word "Authenticator" stands.

import { authenticatorManagementTextEn, authenticatorTextEn } from "../../i18n/authenticator-text-en";
import type { AuthenticatorManagementTextKey, AuthenticatorTextKey } from "../../i18n/authenticator-text-en";
import { setupText } from "../../i18n/setup-text";
import type { SetupKey } from "../../i18n/setup-text-en";

const ARABIC_AUTHENTICATOR = "المصادقة";

// General texts used here, until the shared general table is in place.
const generalEn: Record<string, string> = {
  error: "Something went wrong",
  loading: "Loading…",
  copy: "Copy",
  copied: "Copied",
  back: "Back",
  cancel: "Cancel",
  authenticator: "Authenticator",
  enabled: "Enabled",
  enableAuthenticator: "Enable Authenticator",
  qrError: "QR Error",
  authorizeAndSave: "Authorize & save",
};

export type GeneralTextKey =
  | "error"
  | "loading"
  | "copy"
  | "copied"
  | "back"
  | "cancel"
  | "authenticator"
  | "enabled"
  | "enableAuthenticator"
  | "qrError"
  | "authorizeAndSave";

export function useAuthenticatorText() {
  const locale: string = "en-US";
  const general = (key: GeneralTextKey): string => generalEn[key] ?? key;
  return {
    locale,
    a: (key: AuthenticatorTextKey): string => authenticatorTextEn[key],
    m: (key: AuthenticatorManagementTextKey): string => authenticatorManagementTextEn[key],
    s: (key: SetupKey): string => {
      const text = setupText(locale, key, undefined, (k) => generalEn[k] ?? k);
      return locale === "ar" ? text.replaceAll("Authenticator", ARABIC_AUTHENTICATOR) : text;
    },
    g: general,
  };
}
