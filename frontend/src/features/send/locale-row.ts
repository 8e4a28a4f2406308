// A feature table's row for a locale: the exact locale (any letter case), else its language,
// else English.

import type { FeatureTable } from "../../i18n";

export function localeRow<T>(table: FeatureTable<T>, locale: string): T {
  const rows = Object.entries(table) as Array<[string, T]>;
  const lower = locale.toLowerCase();
  const exact = rows.find(([key]) => key.toLowerCase() === lower);
  if (exact !== undefined) return exact[1];
  const language = lower.split("-")[0];
  return rows.find(([key]) => key.toLowerCase().split("-")[0] === language)?.[1] ?? table["en-US"];
}
