// English unit words: the word after a whole number of satoshis (every figure in sats, on every
// screen, takes its unit from here), and the "up to" phrase and words of settlement windows
// (`settlementWindowText`); the counted forms the windows show come from the plural table
// (en/plurals.ts).

export const unitsEn = {
  sats: "sats",
  upTo: "up to",
  day: "day",
  days: "days",
  hour: "hour",
  hours: "hours",
  minute: "minute",
  minutes: "minutes",
} as const satisfies Record<string, string>;
