// The localized labels of the two English event titles the service writes itself. Looked up by
// the full locale, then its language part, then English.

import type { FeatureTable } from "../../i18n";

const en = {
  externalBitcoinSend: "External Bitcoin Send",
  regtestDeposit: "Regtest deposit",
};

export type ActivityTitleKey = keyof typeof en;

export const activityTitleTexts: FeatureTable<Record<ActivityTitleKey, string>> = { "en-US": en };

/** The English titles the service sends, lower-cased, with the key of their label. */
const REPLACED: ReadonlyMap<string, ActivityTitleKey> = new Map([
  ["external bitcoin send", "externalBitcoinSend"],
  ["regtest deposit", "regtestDeposit"],
]);

function entryFor(locale: string): Record<ActivityTitleKey, string> {
  const language = locale.split("-")[0]!;
  return activityTitleTexts[locale] ?? activityTitleTexts[language] ?? activityTitleTexts["en-US"];
}

/** The event's title, with one of the two service titles (any case) replaced by its label. */
export function localizedEventTitle(title: string, locale: string): string {
  const key = REPLACED.get(title.toLowerCase());
  return key === undefined ? title : entryFor(locale)[key];
}
