// Localization: locales, the active-locale provider and the shared text lookups.

export {
  DEFAULT_LOCALE,
  LOCALE_LABELS,
  LOCALE_STORAGE_KEY,
  SUPPORTED_LOCALES,
  isSupportedLocale,
  textDirection,
  type Locale,
} from "./locales";
export {
  LocaleProvider,
  LocaleState,
  useLocale,
  useSettingsText,
  type LocaleContextValue,
  type SettingsTextValue,
} from "./locale-context";
export {
  fillPlaceholders,
  isTxTextKey,
  localizeProgressMessage,
  paymentProgressText,
  pluralText,
  satsUnit,
  settlementWindowText,
  tierName,
  txText,
  type TxTextKey,
} from "./lookups";
export {
  assertPositionalTable,
  assertRecordTable,
  type FeatureTextTable,
  type PositionalTextTable,
  type RecordTextTable,
} from "./integrity";
export { PLURAL_CATEGORIES, pluralCategory } from "./plural-rules";
export { localeEntry, type FeatureTable } from "./feature-table";
export type {
  GeneralKey,
  PaymentProgressKey,
  PluralForms,
  PluralWord,
  SettingsKey,
  StatusLabelKey,
  TextParameters,
  TierId,
  TransactionKey,
} from "./tables";
