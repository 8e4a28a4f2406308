// English unit words and the "up to" phrase of settlement windows (`settlementWindowText`).

export const unitsEn = {
  upTo: "up to",
  day: "day",
  days: "days",
  hour: "hour",
  hours: "hours",
  minute: "minute",
  minutes: "minutes",
} as const satisfies Record<string, string>;
