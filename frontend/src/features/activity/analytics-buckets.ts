// Completed and confirmed Bitcoin transfers summed per UTC hour, day or year in one pass; the
// records that cannot be counted exactly are only counted as omitted.

export type AnalyticsPeriod = "day" | "month" | "year";

export interface AnalyticsBucket {
  key: string;
  internal: number;
  external: number;
  other: number;
  incoming: number;
  count: number;
}

export interface BucketedActivity {
  buckets: Map<string, AnalyticsBucket>;
  omitted: number;
  /** The smallest key of a counted event, or null when none was counted. */
  earliestKey: string | null;
}

/** Key lengths of the UTC ISO text: hour buckets for a day, day buckets for a month, years. */
export const KEY_LENGTH: Readonly<Record<AnalyticsPeriod, number>> = { day: 13, month: 10, year: 4 };

const BITCOIN_ASSETS: ReadonlySet<string> = new Set(["BTC", "MAINNET BTC", "REGTEST BTC", "SIGNET BTC", "TESTNET BTC"]);
const SIGNED_SATS = /^-?\d+$/;

export const UNSAFE_TOTAL = "Unsafe satoshi total";

export function emptyBucket(key: string): AnalyticsBucket {
  return { key, internal: 0, external: 0, other: 0, incoming: 0, count: 0 };
}

export function sentVolume(bucket: AnalyticsBucket): number {
  return checkedSum(checkedSum(bucket.internal, bucket.external), bucket.other);
}

function checkedSum(a: number, b: number): number {
  const sum = a + b;
  if (!Number.isSafeInteger(sum)) throw new Error(UNSAFE_TOTAL);
  return sum;
}

type EventLike = Readonly<Record<string, unknown>>;

/** A UTC instant written the canonical way: its first 13 characters are its hour key. */
const CANONICAL_UTC = /^\d{4}-\d\d-\d\dT\d\d:[0-5]\d:[0-5]\d(?:\.\d{1,9})?Z$/;

/**
 * The hour key of a creation time, or null when it does not parse. Canonical UTC texts take
 * their key from the text itself (each distinct hour checked once through the date parser);
 * any other form goes through the parser.
 */
function hourKeyOf(createdAt: unknown, checkedHours: Map<string, boolean>): string | null {
  if (typeof createdAt !== "string") return null;
  if (CANONICAL_UTC.test(createdAt)) {
    const hour = createdAt.slice(0, 13);
    let valid = checkedHours.get(hour);
    if (valid === undefined) {
      const time = Date.parse(`${hour}:00:00Z`);
      valid = !Number.isNaN(time) && new Date(time).toISOString().slice(0, 13) === hour;
      checkedHours.set(hour, valid);
    }
    return valid ? hour : null;
  }
  const time = Date.parse(createdAt);
  if (Number.isNaN(time)) return null;
  const iso = new Date(time).toISOString();
  // Years beyond four digits have no key of this form.
  return iso.length === 24 ? iso.slice(0, 13) : null;
}

function bitcoinAsset(asset: unknown, transactionType: unknown): boolean {
  if (typeof asset !== "string") return false;
  const upper = BITCOIN_ASSETS.has(asset) || asset === "PRIVATE TRANSFER" ? asset : asset.toUpperCase();
  return BITCOIN_ASSETS.has(upper) || (upper === "PRIVATE TRANSFER" && transactionType === "private");
}

export function bucketActivity(events: readonly EventLike[], period: AnalyticsPeriod): BucketedActivity {
  const length = KEY_LENGTH[period];
  const seen = new Set<string>();
  const checkedHours = new Map<string, boolean>();
  const buckets = new Map<string, AnalyticsBucket>();
  let omitted = 0;
  let earliestKey: string | null = null;
  for (const event of events) {
    const id = event.id;
    if (typeof id !== "string" || id === "") continue;
    const before = seen.size;
    seen.add(id);
    if (seen.size === before) continue;
    const status = event.status;
    const type = event.type;
    if ((status !== "completed" && status !== "confirmed") || (type !== "sent" && type !== "received")) continue;

    const direction = event.direction;
    const transactionType = event.transactionType;
    const amountSats = event.amountSats;
    const amount = typeof amountSats === "string" && SIGNED_SATS.test(amountSats) ? Math.abs(Number(amountSats)) : 0;
    const hour =
      amount === 0 || !Number.isSafeInteger(amount) || !bitcoinAsset(event.asset, transactionType)
        ? null
        : hourKeyOf(event.createdAt, checkedHours);
    if (hour === null || !((type === "sent" && direction === "outgoing") || (type === "received" && direction === "incoming"))) {
      omitted += 1;
      continue;
    }

    const key = length === 13 ? hour : hour.slice(0, length);
    let bucket = buckets.get(key);
    if (bucket === undefined) {
      bucket = emptyBucket(key);
      buckets.set(key, bucket);
    }
    if (direction === "incoming") bucket.incoming = checkedSum(bucket.incoming, amount);
    else if (transactionType === "private") bucket.internal = checkedSum(bucket.internal, amount);
    else if (transactionType === "external-bitcoin") bucket.external = checkedSum(bucket.external, amount);
    else bucket.other = checkedSum(bucket.other, amount);
    bucket.count += 1;
    if (earliestKey === null || key < earliestKey) earliestKey = key;
  }
  return { buckets, omitted, earliestKey };
}
