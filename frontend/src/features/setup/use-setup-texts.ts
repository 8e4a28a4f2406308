// The setup page's lookups in the active locale: its own table, the password checklist's table,
// the wallet cards' extra texts and the general texts.

import { useLocale, type GeneralKey } from "../../i18n";
import { passwordText } from "../../i18n/password-text";
import type { PasswordTextKey } from "../../i18n/password-text-en";
import { setupText, type SetupTextParams } from "../../i18n/setup-text";
import type { SetupKey } from "../../i18n/setup-text-en";
import { walletText, type WalletTextKey } from "./wallet-texts";

export function useSetupTexts() {
  const { locale, t } = useLocale();
  const general = (key: string): string => t(key as GeneralKey);
  return {
    locale,
    setup: (key: SetupKey, params?: SetupTextParams): string => setupText(locale, key, params, general),
    password: (key: PasswordTextKey): string => passwordText(locale, key),
    general: (key: GeneralKey): string => t(key),
    wallet: (key: WalletTextKey): string => walletText(locale, key),
  };
}
