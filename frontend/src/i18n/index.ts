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
export { localeEntry, type FeatureTable } from "./feature-table";
export type {
  GeneralKey,
  PaymentProgressKey,
  SettingsKey,
  StatusLabelKey,
  TextParameters,
  TierId,
  TransactionKey,
} from "./tables";
