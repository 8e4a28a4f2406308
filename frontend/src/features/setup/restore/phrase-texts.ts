// Texts that say what is wrong with a typed recovery phrase before it is sent anywhere. Other
// locales' texts come with each locale's chunk; until it has loaded, English.

import { chunkedText, defineChunkedTable } from "../../../i18n/chunked-table";
import { fillPlaceholders } from "../../../i18n/lookups";
import type { TextParameters } from "../../../i18n/tables";

const phraseChecksEn = {
  wordCount: "A recovery phrase has 12, 18 or 24 words; this one has {count}.",
  unknownWord: "Word {number} is not in the English recovery word list.",
  checksum: "The recovery phrase's checksum does not match: check each word.",
  cut: "The pasted text was cut to its first 1,024 characters. Words in the field: {count}.",
} as const;

export type PhraseCheckKey = keyof typeof phraseChecksEn;

export const phraseCheckTable = defineChunkedTable("phraseChecks", "recovery phrase checks", phraseChecksEn);

export function phraseCheckText(locale: string, key: PhraseCheckKey, parameters?: TextParameters): string {
  return fillPlaceholders(chunkedText(phraseCheckTable, locale, key), parameters);
}
