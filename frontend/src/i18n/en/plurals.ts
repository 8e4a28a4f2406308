// English counted phrases, one text per plural category of the language; `{n}` is the count as
// shown. `days`, `hours` and `minutes` follow the "up to" phrase of a settlement window.

export const pluralsEn = {
  days: { one: "{n} day", other: "{n} days" },
  hours: { one: "{n} hour", other: "{n} hours" },
  minutes: { one: "{n} minute", other: "{n} minutes" },
  records: { one: "{n} record", other: "{n} records" },
} as const satisfies Record<string, Partial<Record<Intl.LDMLPluralRule, string>>>;
