// English unit words and the "up to" phrase of settlement windows (`settlementWindowText`); the
// counted forms the windows show come from the plural table (en/plurals.ts).

export const unitsEn = {
  upTo: "up to",
  day: "day",
  days: "days",
  hour: "hour",
  hours: "hours",
  minute: "minute",
  minutes: "minutes",
} as const satisfies Record<string, string>;
