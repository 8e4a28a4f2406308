// The date picker's locale for each interface locale (both English locales use US English).

import { ar, de, enUS, es, faIR, fr, frCA, hi, id, it, ja, ko, nl, pl, ptBR, ru, tr, vi, zhCN, type DayPickerLocale } from "react-day-picker/locale";
import type { Locale } from "../../i18n";

const PICKER_LOCALES: Readonly<Record<Locale, DayPickerLocale>> = {
  "en-US": enUS,
  "en-CA": enUS,
  fr,
  "fr-CA": frCA,
  de,
  it,
  es,
  "pt-BR": ptBR,
  ru,
  hi,
  ja,
  ko,
  id,
  vi,
  tr,
  nl,
  pl,
  fa: faIR,
  "zh-CN": zhCN,
  ar,
};

export function pickerLocale(locale: Locale): DayPickerLocale {
  return PICKER_LOCALES[locale];
}
