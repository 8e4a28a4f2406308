// The shared text lookups: general, settings and transaction texts, payment progress, service
// tiers and settlement windows. Parameters are inserted as given, without locale formatting.

import type { Locale } from "./locales";
import { pluralForm } from "./plural-rules";
import { tablesFor } from "./registry";
import {
  englishTables,
  type GeneralKey,
  type PaymentProgressKey,
  type PluralWord,
  type SettingsKey,
  type TextParameters,
  type TransactionKey,
} from "./tables";

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/** Replaces each `{name}` that has a parameter; the others stay as written. One pass: inserted values are not searched again. */
export function fillPlaceholders(text: string, parameters?: TextParameters): string {
  if (parameters === undefined) return text;
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    if (!Object.hasOwn(parameters, name)) return whole;
    const value = parameters[name];
    return value === null || value === undefined ? whole : String(value);
  });
}

/** A table's own entry for the key; never a member inherited from Object. */
function ownText(table: Readonly<Record<string, string | undefined>> | undefined, key: string): string | undefined {
  return table !== undefined && Object.hasOwn(table, key) ? table[key] : undefined;
}

/** The general table of the locale; an absent key gives the key itself. */
export function generalText(locale: Locale, key: GeneralKey): string {
  return ownText(tablesFor(locale).general, key) ?? key;
}

/** The settings table of the locale, else the general lookup; then the placeholders. */
export function settingsText(locale: Locale, key: SettingsKey | GeneralKey | "save", parameters?: TextParameters): string {
  const text = ownText(tablesFor(locale).settings, key);
  return fillPlaceholders(text ?? generalText(locale, key as GeneralKey), parameters);
}

/** Keys that are not transaction-table keys but that `txText` answers. */
export type TxTextKey = TransactionKey | "txStatusFundingConfirmed";

/** Narrows a key built at run time (for example "txStatus" + a service status) to one `txText` knows. */
export function isTxTextKey(key: string): key is TxTextKey {
  return (
    key === "txStatusFundingConfirmed" ||
    Object.hasOwn(englishTables.transaction, key) ||
    Object.hasOwn(englishTables.statusLabels, key)
  );
}

/** A transaction text: status labels first, then the locale's table, English, or the key itself. */
export function txText(locale: Locale, key: TxTextKey, parameters?: TextParameters): string {
  if (key === "txStatusFundingConfirmed") return paymentProgressText(locale, "fundingConfirmed");
  const tables = tablesFor(locale);
  const label = ownText(tables.statusLabels, key);
  if (label !== undefined) return label;
  const text = ownText(tables.transaction, key) ?? ownText(englishTables.transaction, key);
  return fillPlaceholders(text ?? key, parameters);
}

/** A payment-progress text of the locale (the English list when the locale has none). */
export function paymentProgressText(locale: Locale, key: PaymentProgressKey): string {
  return ownText(tablesFor(locale).paymentProgress, key) ?? ownText(englishTables.paymentProgress, key) ?? key;
}

/** The English progress messages the service sends, with the key of their localized text. */
const PROGRESS_MESSAGES: ReadonlyMap<string, PaymentProgressKey> = new Map([
  ["Velmorant Private transfer submitted", "privateSubmitted"],
  ["Bitcoin transfer submitted", "bitcoinSubmitted"],
  ["Bitcoin transfer funding in progress", "fundingPreparing"],
  ["Bitcoin transfer being prepared", "payoutPreparing"],
  ["Awaiting final Bitcoin payout", "finalPayout"],
  ["Bitcoin funding has been submitted. The Private recipient has not yet received the transfer.", "privatePending"],
  [
    "Bitcoin funding is progressing through the Private delivery process. Completion is not yet verified.",
    "privateProgress",
  ],
  ["The external Bitcoin payout was broadcast. The recipient's transaction is not yet confirmed.", "payoutBroadcast"],
  [
    "The recipient's Bitcoin payout has not yet been broadcast. Additional wallet authorisation may be required.",
    "payoutPending",
  ],
]);

/** A recognised English progress message in the locale; any other text unchanged. */
export function localizeProgressMessage(locale: Locale, message: string): string {
  const key = PROGRESS_MESSAGES.get(message);
  return key === undefined ? message : paymentProgressText(locale, key);
}

/** The tier's name in the locale, else the fallback text (the generic word for tier by default). */
export function tierName(locale: Locale, tierId: string, fallbackKey: TxTextKey = "txGenericTier"): string {
  const id = tierId.toLowerCase();
  const name = ownText(tablesFor(locale).tiers, id);
  if (name !== undefined && name !== "") return name;
  return txText(locale, fallbackKey);
}

const SECONDS_PER_DAY = 86400;
const SECONDS_PER_HOUR = 3600;
const SECONDS_PER_MINUTE = 60;

/** The locale's word after a whole number of satoshis ("sats", "сатоши"): every sats figure takes it from here. */
export function satsUnit(locale: Locale): string {
  return tablesFor(locale).units.sats;
}

/** The counted phrase in the locale's plural form for the count; `{n}` becomes `shown` (the count as formatted for the reader), else the count in ASCII digits. */
export function pluralText(locale: Locale, word: PluralWord, count: number, shown?: string): string {
  const digits = Number.isSafeInteger(count) ? BigInt(count).toString() : String(count);
  return fillPlaceholders(pluralForm(locale, tablesFor(locale).plurals[word], count), { n: shown ?? digits });
}

/** "up to 2 hours": the longest unit the window reaches, its count rounded up, in the plural form the count takes. */
export function settlementWindowText(locale: Locale, seconds: number, fallbackKey?: TxTextKey): string {
  if (!Number.isFinite(seconds) || seconds <= 0) return fallbackKey === undefined ? "" : txText(locale, fallbackKey);
  let count: number;
  let word: PluralWord;
  if (seconds >= SECONDS_PER_DAY) {
    count = Math.ceil(seconds / SECONDS_PER_DAY);
    word = "days";
  } else if (seconds >= SECONDS_PER_HOUR) {
    count = Math.ceil(seconds / SECONDS_PER_HOUR);
    word = "hours";
  } else {
    count = Math.max(1, Math.ceil(seconds / SECONDS_PER_MINUTE));
    word = "minutes";
  }
  // The count is an integer; BigInt writes it in plain ASCII digits at any size. Each locale's
  // forms place it (Japanese "{n}時間" without a space; Arabic "ساعتين" needs no numeral).
  return `${tablesFor(locale).units.upTo} ${pluralText(locale, word, count, BigInt(count).toString())}`;
}
