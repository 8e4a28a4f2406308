// @ts-check
// One wallet's activity history, kept in each order the list is served in: sorted once when a
// bulk history arrives, kept sorted on every insert. A page without filters is a slice of the
// order asked for; a filtered page walks that order once and keeps only the page's matches, so
// no request sorts the history again.

/**
 * @typedef {{ id: string, type: string, direction?: string, status: string, amountSats?: string,
 *   createdAt: string, title: string, description: string, transactionType?: string, asset?: string,
 *   address?: string, authoritativeStatus?: string }} ActivityEvent
 * @typedef {{ event: ActivityEvent, time: number, amount: bigint, seq: number }} Entry
 * @typedef {"newest" | "oldest" | "highest" | "lowest"} ActivitySort
 */

/** @param {bigint} a @param {bigint} b */
const compareBig = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

/**
 * Each order, with ties kept in the order the events arrived (as a stable sort of the arrival
 * list would have them).
 * @type {Record<ActivitySort, (a: Entry, b: Entry) => number>}
 */
const ORDERS = {
  newest: (a, b) => b.time - a.time || a.seq - b.seq,
  oldest: (a, b) => a.time - b.time || a.seq - b.seq,
  highest: (a, b) => compareBig(b.amount, a.amount) || a.seq - b.seq,
  lowest: (a, b) => compareBig(a.amount, b.amount) || a.seq - b.seq,
};

export const ACTIVITY_SORTS = /** @type {ActivitySort[]} */ (Object.keys(ORDERS));

/** @param {ActivityEvent} event */
const amountOf = (event) => BigInt(event.amountSats ?? "0");

/** The first index whose entry sorts after `entry` (entries never compare equal: seq differs). */
function insertionPoint(/** @type {Entry[]} */ list, /** @type {Entry} */ entry, /** @type {(a: Entry, b: Entry) => number} */ order) {
  let low = 0;
  let high = list.length;
  while (low < high) {
    const mid = (low + high) >>> 1;
    if (order(list[mid], entry) < 0) low = mid + 1;
    else high = mid;
  }
  return low;
}

export class ActivityHistory {
  /** @type {Map<string, ActivityEvent>} */
  #byId = new Map();
  /** @type {Record<ActivitySort, Entry[]>} */
  #ordered = { newest: [], oldest: [], highest: [], lowest: [] };
  #seq = 0;

  get size() {
    return this.#byId.size;
  }

  /** @param {string} id */
  has(id) {
    return this.#byId.has(id);
  }

  /** The stored event of that id (changes to its status are seen by every order). */
  get(/** @type {string} */ id) {
    return this.#byId.get(id);
  }

  /** True when any stored id begins with the prefix. */
  hasPrefix(/** @type {string} */ prefix) {
    for (const id of this.#byId.keys()) if (id.startsWith(prefix)) return true;
    return false;
  }

  /** @param {ActivityEvent} event */
  #entry(event) {
    const time = Date.parse(event.createdAt);
    if (Number.isNaN(time)) throw new TypeError("activity event without a valid time");
    this.#seq += 1;
    return { event, time, amount: amountOf(event), seq: this.#seq };
  }

  /** Adds one event (its id must be new) at its place in every order. */
  add(/** @type {ActivityEvent} */ event) {
    if (this.#byId.has(event.id)) throw new Error(`duplicate activity id ${event.id}`);
    const entry = this.#entry(event);
    this.#byId.set(event.id, event);
    for (const sort of ACTIVITY_SORTS) {
      const list = this.#ordered[sort];
      list.splice(insertionPoint(list, entry, ORDERS[sort]), 0, entry);
    }
  }

  /** Adds many events (ids new and distinct) and sorts each order once. */
  addMany(/** @type {ActivityEvent[]} */ events) {
    const ids = new Set();
    for (const event of events) {
      if (this.#byId.has(event.id) || ids.has(event.id)) throw new Error(`duplicate activity id ${event.id}`);
      ids.add(event.id);
    }
    const entries = events.map((event) => this.#entry(event));
    for (const entry of entries) this.#byId.set(entry.event.id, entry.event);
    for (const sort of ACTIVITY_SORTS) {
      const list = this.#ordered[sort];
      for (const entry of entries) list.push(entry);
      list.sort(ORDERS[sort]);
    }
  }

  /**
   * One page in the order asked for: the events from `start` (at most `size` of them) among those
   * the filter keeps (every event without one), and how many it keeps in all.
   * @param {ActivitySort} sort
   * @param {number} start
   * @param {number} size
   * @param {((entry: Entry) => boolean) | null} filter
   * @returns {{ events: ActivityEvent[], total: number }}
   */
  page(sort, start, size, filter) {
    const list = this.#ordered[sort];
    if (filter === null) return { events: list.slice(start, start + size).map((entry) => entry.event), total: list.length };
    /** @type {ActivityEvent[]} */
    const events = [];
    let total = 0;
    for (const entry of list) {
      if (!filter(entry)) continue;
      if (total >= start && events.length < size) events.push(entry.event);
      total += 1;
    }
    return { events, total };
  }
}
