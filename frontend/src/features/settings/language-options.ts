// The language select's entries, in the order the settings page lists them.

import { LOCALE_LABELS, type Locale } from "../../i18n";

const ORDER: readonly Locale[] = [
  "en-US", "en-CA", "fr", "fr-CA", "de", "it", "es", "pt-BR", "ru", "hi",
  "ja", "ko", "id", "vi", "tr", "nl", "pl", "fa", "ar", "zh-CN",
];

export const LANGUAGE_OPTIONS: ReadonlyArray<readonly [Locale, string]> = ORDER.map((code) => [code, LOCALE_LABELS[code]] as const);
