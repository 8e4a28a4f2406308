// The interface's locales, their picker labels, writing direction and the stored choice.

export const SUPPORTED_LOCALES = [
  "en-US",
  "en-CA",
  "fr",
  "fr-CA",
  "de",
  "it",
  "es",
  "pt-BR",
  "ru",
  "hi",
  "ja",
  "ko",
  "id",
  "vi",
  "tr",
  "nl",
  "pl",
  "fa",
  "zh-CN",
  "ar",
] as const;

export type Locale = (typeof SUPPORTED_LOCALES)[number];

export const DEFAULT_LOCALE: Locale = "en-US";

/** Local storage key of the locale chosen on this device. */
export const LOCALE_STORAGE_KEY = "velmorant-locale";

export const LOCALE_LABELS: Readonly<Record<Locale, string>> = {
  "en-US": "English (United States)",
  "en-CA": "English (Canada)",
  fr: "French (Français)",
  "fr-CA": "French (Canada) — Français (Canada)",
  de: "German (Deutsch)",
  it: "Italian (Italiano)",
  es: "Spanish (Español)",
  "pt-BR": "Portuguese (Brazil) — Português (Brasil)",
  ru: "Russian (Русский)",
  hi: "Hindi (हिन्दी)",
  ja: "Japanese (日本語)",
  ko: "Korean (한국어)",
  id: "Indonesian (Bahasa Indonesia)",
  vi: "Vietnamese (Tiếng Việt)",
  tr: "Turkish (Türkçe)",
  nl: "Dutch (Nederlands)",
  pl: "Polish (Polski)",
  fa: "Persian / Farsi (فارسی)",
  "zh-CN": "Simplified Chinese (简体中文)",
  ar: "Arabic — العربية",
};

const RIGHT_TO_LEFT: ReadonlySet<string> = new Set<Locale>(["fa", "ar"]);

export function isSupportedLocale(value: unknown): value is Locale {
  return typeof value === "string" && (SUPPORTED_LOCALES as readonly string[]).includes(value);
}

export function textDirection(locale: Locale): "rtl" | "ltr" {
  return RIGHT_TO_LEFT.has(locale) ? "rtl" : "ltr";
}

/** The page's local storage; reaching it can itself throw where storage is disabled. */
function pageStorage(): Storage | undefined {
  return globalThis.localStorage;
}

/** The locale stored on this device; anything unreadable or unknown gives the default. */
export function readStoredLocale(storage: () => Pick<Storage, "getItem"> | undefined = pageStorage): Locale {
  try {
    const value = storage()?.getItem(LOCALE_STORAGE_KEY);
    return isSupportedLocale(value) ? value : DEFAULT_LOCALE;
  } catch {
    return DEFAULT_LOCALE;
  }
}

/** Stores the device's locale; a storage that refuses the write leaves the choice for this page only. */
export function writeStoredLocale(locale: Locale, storage: () => Pick<Storage, "setItem"> | undefined = pageStorage): void {
  try {
    storage()?.setItem(LOCALE_STORAGE_KEY, locale);
  } catch {
    // The active locale still changes; only its memory across restarts is lost.
  }
}
