// The localized labels of the two English event titles the service writes itself. Other
// locales' labels come with each locale's chunk ("fr-CA" holds the French ones); until it has
// loaded, English.

import { chunkedEntry, defineChunkedTable } from "../../i18n/chunked-table";

const en = {
  externalBitcoinSend: "External Bitcoin Send",
  regtestDeposit: "Regtest deposit",
};

export type ActivityTitleKey = keyof typeof en;

export const activityTitleTable = defineChunkedTable("activityTitles", "activity titles", en);

/** The English titles the service sends, lower-cased, with the key of their label. */
const REPLACED: ReadonlyMap<string, ActivityTitleKey> = new Map([
  ["external bitcoin send", "externalBitcoinSend"],
  ["regtest deposit", "regtestDeposit"],
]);

function entryFor(locale: string): Readonly<Record<ActivityTitleKey, string>> {
  return chunkedEntry(activityTitleTable, locale);
}

/** The event's title, with one of the two service titles (any case) replaced by its label. */
export function localizedEventTitle(title: string, locale: string): string {
  const key = REPLACED.get(title.toLowerCase());
  return key === undefined ? title : entryFor(locale)[key];
}
