// The UTC hour of a creation time as one small integer that sorts as the time does:
// ((year × 12 + month − 1) × 31 + day − 1) × 24 + hour, for years 0 to 9999. The canonical form
// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" is read digit by digit; any other form goes through the
// platform's date parser.

export const HOURS_PER_DAY = 24;
export const HOURS_PER_YEAR = 12 * 31 * HOURS_PER_DAY;

const ZERO = 48;
const DASH = 45;
const COLON = 58;
const POINT = 46;
const LETTER_T = 84;
const LETTER_Z = 90;
/** Days of each month of a common year. */
const MONTH_DAYS = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];

function isDigit(code: number): boolean {
  return code >= ZERO && code <= ZERO + 9;
}

/** The digit at the index as a number: 0 to 9 for a digit, anything else otherwise. */
function digitAt(text: string, index: number): number {
  return text.charCodeAt(index) - ZERO;
}

function daysInMonth(year: number, month: number): number {
  if (month !== 2) return MONTH_DAYS[month - 1]!;
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0) ? 29 : 28;
}

function hourIndex(year: number, month: number, day: number, hour: number): number {
  return ((year * 12 + month - 1) * 31 + day - 1) * HOURS_PER_DAY + hour;
}

/** Not of the canonical form: the text goes to the date parser. */
const NOT_CANONICAL = -2;

/**
 * The hour of a canonical UTC text: its index, −1 when the text names no real calendar hour
 * (a 30 February, hour 24), or NOT_CANONICAL.
 */
function canonicalHour(text: string): number {
  const length = text.length;
  if (length < 20 || length > 30 || length === 21 || text.charCodeAt(length - 1) !== LETTER_Z) return NOT_CANONICAL;
  if (
    text.charCodeAt(4) !== DASH ||
    text.charCodeAt(7) !== DASH ||
    text.charCodeAt(10) !== LETTER_T ||
    text.charCodeAt(13) !== COLON ||
    text.charCodeAt(16) !== COLON
  ) {
    return NOT_CANONICAL;
  }
  // Read straight through: this runs once for each of up to 50,000 events.
  const y1 = digitAt(text, 0);
  const y2 = digitAt(text, 1);
  const y3 = digitAt(text, 2);
  const y4 = digitAt(text, 3);
  const mo1 = digitAt(text, 5);
  const mo2 = digitAt(text, 6);
  const d1 = digitAt(text, 8);
  const d2 = digitAt(text, 9);
  const h1 = digitAt(text, 11);
  const h2 = digitAt(text, 12);
  const mi1 = digitAt(text, 14);
  const mi2 = digitAt(text, 15);
  const s1 = digitAt(text, 17);
  const s2 = digitAt(text, 18);
  if ((y1 | y2 | y3 | y4 | mo1 | mo2 | d1 | d2 | h1 | h2 | mi1 | mi2 | s1 | s2) < 0) return NOT_CANONICAL;
  if (y1 > 9 || y2 > 9 || y3 > 9 || y4 > 9 || mo1 > 9 || mo2 > 9 || d1 > 9 || d2 > 9 || h1 > 9 || h2 > 9) return NOT_CANONICAL;
  if (mi1 > 5 || mi2 > 9 || s1 > 5 || s2 > 9) return NOT_CANONICAL;
  if (length > 20) {
    // A point and one to nine digits of fraction before the Z.
    if (text.charCodeAt(19) !== POINT) return NOT_CANONICAL;
    for (let index = 20; index < length - 1; index += 1) if (!isDigit(text.charCodeAt(index))) return NOT_CANONICAL;
  }
  const year = ((y1 * 10 + y2) * 10 + y3) * 10 + y4;
  const month = mo1 * 10 + mo2;
  const day = d1 * 10 + d2;
  const hour = h1 * 10 + h2;
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23) return -1;
  return hourIndex(year, month, day, hour);
}

/** The hour index of a creation time, or −1 when it has none (no date, or a year beyond 0–9999). */
export function utcHourIndex(createdAt: unknown): number {
  if (typeof createdAt !== "string") return -1;
  const canonical = canonicalHour(createdAt);
  if (canonical !== NOT_CANONICAL) return canonical;
  const time = Date.parse(createdAt);
  if (Number.isNaN(time)) return -1;
  const date = new Date(time);
  const year = date.getUTCFullYear();
  if (year < 0 || year > 9999) return -1;
  return hourIndex(year, date.getUTCMonth() + 1, date.getUTCDate(), date.getUTCHours());
}

const pad = (value: number, width: number) => String(value).padStart(width, "0");

/** The UTC ISO text of an hour index cut to `length` characters (13: hour, 10: day, 4: year). */
export function hourKeyText(index: number, length: number): string {
  const hour = index % HOURS_PER_DAY;
  const days = (index - hour) / HOURS_PER_DAY;
  const day = (days % 31) + 1;
  const months = (days - day + 1) / 31;
  const month = (months % 12) + 1;
  const year = (months - month + 1) / 12;
  return `${pad(year, 4)}-${pad(month, 2)}-${pad(day, 2)}T${pad(hour, 2)}`.slice(0, length);
}
