// In Canadian French a "soumission" is a price quote; the French texts' words for submitting
// ("soumis", "soumission") become "transmis", "transmission" there, so the one word never means both.
// Quebec typography also sets ? ! and ; without the space that France puts before them, and the
// words France borrows where Quebec has its own (OQLF) take the Quebec ones: émoji, courriel. Words
// whose Quebec counterpart changes gender (week-end, assistance, tchat) cannot be swapped here: the
// Canadian glossary refuses them, and the text is written for Quebec in the tables.

const WORDS: ReadonlyArray<readonly [RegExp, string]> = [
  [/\bsoumission(s?)\b/g, "transmission$1"],
  [/\bSoumission(s?)\b/g, "Transmission$1"],
  [/\bsoumi(s|se|ses)\b/g, "transmi$1"],
  [/\bSoumi(s|se|ses)\b/g, "Transmi$1"],
  [/\bsoumett(re|ez|ons|ent|e)\b/g, "transmett$1"],
  [/\bSoumett(re|ez|ons|ent|e)\b/g, "Transmett$1"],
  [/\bemoji(s?)\b/g, "émoji$1"],
  [/\bEmoji(s?)\b/g, "Émoji$1"],
  [/\be-?mail(s?)\b/g, "courriel$1"],
  [/\bE-?mail(s?)\b/g, "Courriel$1"],
  [/[ \u00a0\u202f]+([?!;])/g, "$1"],
];

/** The text with the French words for submitting replaced by the Canadian ones, and Quebec spacing before ? ! ; */
export function transmitted(text: string): string {
  return WORDS.reduce((result, [pattern, replacement]) => result.replace(pattern, replacement), text);
}

/** Every text of a table of texts, or of a table of tables, through `transmitted`. */
export function transmittedTable<T>(table: T): T {
  if (typeof table === "string") return transmitted(table) as T;
  if (Array.isArray(table)) return table.map((entry) => transmittedTable(entry)) as T;
  if (table !== null && typeof table === "object") {
    return Object.fromEntries(Object.entries(table).map(([key, value]) => [key, transmittedTable(value)])) as T;
  }
  return table;
}
