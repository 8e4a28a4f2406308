// Canadian English spelling over the English texts: -ize where British English writes -ise, and
// "enrolment" where American English writes "enrollment". The English tables are the source; the
// Canadian locale reads them through this.

const IZE = /\b(authori|initiali|personali|organi|recogni|customi|synchroni|normali|finali|prioriti|minimi|optimi|seriali|categori|summari|utili)s(e|ed|es|ing|ation|ations)\b/gi;

/** One English text as Canada writes it. */
export function canadianSpelling(text: string): string {
  return text
    .replace(IZE, (_match, stem: string, ending: string) => `${stem}${stem.endsWith("I") ? "Z" : "z"}${ending}`)
    .replace(/\benrollment/g, "enrolment")
    .replace(/\bEnrollment/g, "Enrolment");
}

/** Every text of a table of texts, or of a table of tables, as Canada writes it. */
export function canadianTable<T>(table: T): T {
  if (typeof table === "string") return canadianSpelling(table) as T;
  if (Array.isArray(table)) return table.map((entry) => canadianTable(entry)) as T;
  if (table !== null && typeof table === "object") {
    return Object.fromEntries(Object.entries(table).map(([key, value]) => [key, canadianTable(value)])) as T;
  }
  return table;
}
