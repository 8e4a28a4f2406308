// Completed and confirmed Bitcoin transfers summed per UTC hour, day or year in one pass; the
// records that cannot be counted exactly are only counted as omitted.

import { forEachFirstId } from "./seen-ids";
import { HOURS_PER_DAY, HOURS_PER_YEAR, hourKeyText, utcHourIndex } from "./utc-hour";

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

const MINUS = 45;
const ZERO = 48;

/**
 * The absolute value of a text of ASCII digits with an optional minus sign; 0 for anything else.
 * The digits are summed up as they are read: exact below 2^53 and, as the text's conversion as a
 * whole would be, at least 2^53 (never a safe integer) for every larger value.
 */
function absoluteSats(value: unknown): number {
  if (typeof value !== "string") return 0;
  const length = value.length;
  let index = value.charCodeAt(0) === MINUS ? 1 : 0;
  if (index === length) return 0;
  let sats = 0;
  for (; index < length; index += 1) {
    const digit = value.charCodeAt(index) - ZERO;
    if (digit < 0 || digit > 9) return 0;
    sats = sats * 10 + digit;
  }
  return sats;
}

function bitcoinAsset(asset: unknown, transactionType: unknown): boolean {
  if (typeof asset !== "string") return false;
  if (BITCOIN_ASSETS.has(asset)) return true;
  const upper = asset === "PRIVATE TRANSFER" ? asset : asset.toUpperCase();
  return BITCOIN_ASSETS.has(upper) || (upper === "PRIVATE TRANSFER" && transactionType === "private");
}

/** Hours per bucket of each period (a year's index counts 12 × 31 days). */
const BUCKET_HOURS: Readonly<Record<AnalyticsPeriod, number>> = { day: 1, month: HOURS_PER_DAY, year: HOURS_PER_YEAR };

export function bucketActivity(events: readonly EventLike[], period: AnalyticsPeriod): BucketedActivity {
  const length = KEY_LENGTH[period];
  const hoursPerBucket = BUCKET_HOURS[period];
  const byIndex = new Map<number, AnalyticsBucket>();
  const buckets = new Map<string, AnalyticsBucket>();
  let omitted = 0;
  let earliest = -1;
  // Events mostly come in time order: consecutive ones tend to share a bucket.
  let lastIndex = -1;
  let lastBucket: AnalyticsBucket | undefined;
  forEachFirstId(events, (event) => {
    const status = event.status;
    const type = event.type;
    if ((status !== "completed" && status !== "confirmed") || (type !== "sent" && type !== "received")) return;

    const direction = event.direction;
    const transactionType = event.transactionType;
    const amount = absoluteSats(event.amountSats);
    const hour =
      amount === 0 ||
      !Number.isSafeInteger(amount) ||
      !bitcoinAsset(event.asset, transactionType) ||
      !((type === "sent" && direction === "outgoing") || (type === "received" && direction === "incoming"))
        ? -1
        : utcHourIndex(event.createdAt);
    if (hour < 0) {
      omitted += 1;
      return;
    }

    const index = hoursPerBucket === 1 ? hour : Math.floor(hour / hoursPerBucket);
    let bucket = index === lastIndex ? lastBucket : byIndex.get(index);
    if (bucket === undefined) {
      bucket = emptyBucket(hourKeyText(index * hoursPerBucket, length));
      byIndex.set(index, bucket);
      buckets.set(bucket.key, bucket);
    }
    lastIndex = index;
    lastBucket = bucket;
    if (direction === "incoming") bucket.incoming = checkedSum(bucket.incoming, amount);
    else if (transactionType === "private") bucket.internal = checkedSum(bucket.internal, amount);
    else if (transactionType === "external-bitcoin") bucket.external = checkedSum(bucket.external, amount);
    else bucket.other = checkedSum(bucket.other, amount);
    bucket.count += 1;
    if (earliest < 0 || index < earliest) earliest = index;
  });
  return { buckets, omitted, earliestKey: earliest < 0 ? null : byIndex.get(earliest)!.key };
}
