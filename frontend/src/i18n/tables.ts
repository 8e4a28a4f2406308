// The shape of one locale's shared text tables, and the English ones that every other locale
// is checked against.

import { generalEn } from "./en/general";
import { paymentProgressEn } from "./en/payment-progress";
import { pluralsEn } from "./en/plurals";
import { settingsEn } from "./en/settings";
import { statusLabelsEn } from "./en/status-labels";
import { tiersEn } from "./en/tiers";
import { transactionEn } from "./en/transaction";
import { unitsEn } from "./en/units";
import type { PluralForms } from "./plural-rules";

export type { PluralForms } from "./plural-rules";

export type GeneralKey = keyof typeof generalEn;
export type SettingsKey = keyof typeof settingsEn;
export type TransactionKey = keyof typeof transactionEn;
export type StatusLabelKey = keyof typeof statusLabelsEn;
export type PaymentProgressKey = keyof typeof paymentProgressEn;
export type TierId = keyof typeof tiersEn;
export type UnitWord = keyof typeof unitsEn;
export type PluralWord = keyof typeof pluralsEn;

/** Parameters of a text with `{name}` placeholders; null and undefined leave the placeholder. */
export type TextParameters = Readonly<Record<string, string | number | boolean | bigint | null | undefined>>;

export interface LocaleTables {
  /** Only the locale's own entries: the general lookup has no English fallback. */
  readonly general: Readonly<Partial<Record<GeneralKey, string>>>;
  /** Every settings key; "fa" and "zh-CN" also hold `save`. */
  readonly settings: Readonly<Record<SettingsKey, string>> & { readonly save?: string };
  readonly transaction: Readonly<Record<TransactionKey, string>>;
  readonly statusLabels: Readonly<Record<StatusLabelKey, string>>;
  /** A locale without its own list uses the English one. */
  readonly paymentProgress?: Readonly<Record<PaymentProgressKey, string>>;
  readonly tiers: Readonly<Record<TierId, string>>;
  readonly units: Readonly<Record<UnitWord, string>>;
  /** Counted phrases, one text per plural category of the locale (`PLURAL_CATEGORIES`). */
  readonly plurals: Readonly<Record<PluralWord, PluralForms>>;
}

export const englishTables: LocaleTables = {
  general: generalEn,
  settings: settingsEn,
  transaction: transactionEn,
  statusLabels: statusLabelsEn,
  paymentProgress: paymentProgressEn,
  tiers: tiersEn,
  units: unitsEn,
  plurals: pluralsEn,
};

/** The English key list of each shared table, in table order. */
export const ENGLISH_KEYS = {
  general: Object.keys(generalEn) as GeneralKey[],
  settings: Object.keys(settingsEn) as SettingsKey[],
  transaction: Object.keys(transactionEn) as TransactionKey[],
  statusLabels: Object.keys(statusLabelsEn) as StatusLabelKey[],
  paymentProgress: Object.keys(paymentProgressEn) as PaymentProgressKey[],
  tiers: Object.keys(tiersEn) as TierId[],
  units: Object.keys(unitsEn) as UnitWord[],
  plurals: Object.keys(pluralsEn) as PluralWord[],
} as const;

/** A fresh copy of every English table: the starting point of a locale not yet translated. */
export function englishCopy(): LocaleTables {
  return {
    general: { ...generalEn },
    settings: { ...settingsEn },
    transaction: { ...transactionEn },
    statusLabels: { ...statusLabelsEn },
    paymentProgress: { ...paymentProgressEn },
    tiers: { ...tiersEn },
    units: { ...unitsEn },
    plurals: { ...pluralsEn },
  };
}
