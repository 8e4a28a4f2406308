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

export function bucketActivity(events: readonly EventLike[], period: AnalyticsPeriod): BucketedActivity {
  const length = KEY_LENGTH[period];
  const seen = new Set<string>();
  const buckets = new Map<string, AnalyticsBucket>();
  let omitted = 0;
  let earliestKey: string | null = null;
  for (const event of events) {
    const id = event.id;
    if (typeof id !== "string" || id === "" || seen.has(id)) continue;
    seen.add(id);
    const status = event.status;
    const type = event.type;
    if ((status !== "completed" && status !== "confirmed") || (type !== "sent" && type !== "received")) continue;

    const direction = event.direction;
    const transactionType = event.transactionType;
    const asset = typeof event.asset === "string" ? event.asset.toUpperCase() : "";
    const amountSats = event.amountSats;
    const time = typeof event.createdAt === "string" ? Date.parse(event.createdAt) : Number.NaN;
    const amount = typeof amountSats === "string" && SIGNED_SATS.test(amountSats) ? Math.abs(Number(amountSats)) : 0;
    if (
      !(BITCOIN_ASSETS.has(asset) || (asset === "PRIVATE TRANSFER" && transactionType === "private")) ||
      Number.isNaN(time) ||
      amount === 0 ||
      !Number.isSafeInteger(amount) ||
      !((type === "sent" && direction === "outgoing") || (type === "received" && direction === "incoming"))
    ) {
      omitted += 1;
      continue;
    }

    const key = new Date(time).toISOString().slice(0, length);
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
