// @ts-check
// The signed-in wallet's activity list with its filters, sorts and pages, and the control
// endpoints that add an event, change an event's status or add a bulk history, so tests and the
// demo can make the notifications, the activity log and the analytics appear.

import { ActivityHistory } from "./activity-history.mjs";
import { checkBody, isoTime, oneOf, refuse, text, uuid } from "./checks.mjs";

const PAGE_SIZES = ["25", "50", "100"];
const SORTS = /** @type {const} */ (["newest", "oldest", "highest", "lowest"]);
export const EVENT_TYPES = ["received", "sent", "converted", "security", "update"];
export const EVENT_STATUSES = [
  "queued", "pending", "processing", "completed", "confirmed", "broadcast", "failed", "rejected", "cancelled", "reversed", "secured",
];
const DIRECTIONS = ["incoming", "outgoing"];
const TRANSACTION_TYPES = ["private", "external-bitcoin", "incoming", "outgoing"];
const TYPE_FILTERS = ["private", "external-bitcoin", "incoming", "outgoing"];
/** Room for the whole-history limit of the analytics page (500 pages of 100) and one more page. */
const MAX_EVENTS_PER_WALLET = 50_100;
const MAX_BULK_EVENTS = 50_100;
const MAX_SEARCH_LENGTH = 200;
const SATS_FILTER = /^(0|[1-9][0-9]{0,15})$/;
const DAY_MS = 86_400_000;

/** @typedef {import("./activity-history.mjs").ActivityEvent} ActivityEvent */

/** History by wallet record; a wallet dropped by a reset takes its history with it. */
/** @type {WeakMap<object, ActivityHistory>} */
const historyByWallet = new WeakMap();

/** @param {object} wallet */
function historyOf(wallet) {
  let history = historyByWallet.get(wallet);
  if (history === undefined) {
    history = new ActivityHistory();
    historyByWallet.set(wallet, history);
  }
  return history;
}

/**
 * Adds events to a wallet's list as the service itself records them (the demo's deposits).
 * @param {object} wallet
 * @param {ActivityEvent[]} events
 */
export function recordEvents(wallet, events) {
  const history = historyOf(wallet);
  for (const event of events) history.add({ ...event });
}

/**
 * The events that stand for a payment, by wallet: each follows its payment's current state, read
 * when the list is served, so the list says what the payment's own record says.
 * @typedef {() => { status: string, authoritativeStatus?: string, description?: string }} PaymentFollow
 * @type {WeakMap<object, Map<string, PaymentFollow>>}
 */
const paymentEvents = new WeakMap();

/**
 * Records a payment the service accepted in a wallet's list, once (a repeated submission of the
 * same payment records nothing new), with the function that reads its current status.
 * @param {object} wallet
 * @param {ActivityEvent} event
 * @param {PaymentFollow} follow
 */
export function recordPayment(wallet, event, follow) {
  const history = historyOf(wallet);
  if (history.has(event.id)) return;
  history.add({ ...event, ...follow() });
  let followed = paymentEvents.get(wallet);
  if (followed === undefined) {
    followed = new Map();
    paymentEvents.set(wallet, followed);
  }
  followed.set(event.id, follow);
}

/** Brings every payment event of a wallet to its payment's current status. @param {object} wallet */
function followPayments(wallet) {
  const followed = paymentEvents.get(wallet);
  if (followed === undefined) return;
  const history = historyOf(wallet);
  for (const [id, follow] of followed) {
    const event = history.get(id);
    if (event !== undefined) Object.assign(event, follow());
  }
}

/** @param {unknown} value */
const sats = (value) => typeof value === "string" && /^-?(0|[1-9][0-9]{0,15})$/.test(value);

/** @param {string | null} value */
const searchText = (value) => {
  if (value === null) return null;
  if (value.length > MAX_SEARCH_LENGTH) refuse(400, "INVALID_REQUEST", "invalid activity query");
  return value.toLowerCase();
};

/** @param {string | null} value */
const instant = (value) => {
  if (value === null) return null;
  if (!isoTime(value)) refuse(400, "INVALID_REQUEST", "invalid activity query");
  return Date.parse(value);
};

/** @param {string | null} value */
const satsBound = (value) => {
  if (value === null) return null;
  if (!SATS_FILTER.test(value)) refuse(400, "INVALID_REQUEST", "invalid activity query");
  return BigInt(value);
};

/**
 * The query's filter as one test per history entry, or null when the query filters nothing;
 * every member is checked before any event is read.
 * @param {URLSearchParams} query
 * @returns {((entry: import("./activity-history.mjs").Entry) => boolean) | null}
 */
function eventFilter(query) {
  const search = searchText(query.get("search"));
  const walletSearch = searchText(query.get("walletSearch"));
  const transactionSearch = searchText(query.get("transactionSearch"));
  const from = instant(query.get("from"));
  const to = instant(query.get("to"));
  const exact = satsBound(query.get("amountSats"));
  const min = satsBound(query.get("minAmountSats"));
  const max = satsBound(query.get("maxAmountSats"));
  const type = query.get("type");
  const status = query.get("status");
  if ((type !== null && !TYPE_FILTERS.includes(type)) || (status !== null && !EVENT_STATUSES.includes(status))) {
    refuse(400, "INVALID_REQUEST", "invalid activity query");
  }
  if ([search, walletSearch, transactionSearch, from, to, exact, min, max, type, status].every((value) => value === null)) return null;
  /** @param {Array<string | undefined>} fields @param {string} needle */
  const contains = (fields, needle) => fields.some((field) => field !== undefined && field.toLowerCase().includes(needle));
  return ({ event, time, amount: raw }) => {
    if (search !== null && !contains([event.id, event.title, event.description], search)) return false;
    if (walletSearch !== null && !contains([event.address, event.description], walletSearch)) return false;
    if (transactionSearch !== null && !contains([event.id, event.description], transactionSearch)) return false;
    if ((from !== null && time < from) || (to !== null && time > to)) return false;
    if (exact !== null || min !== null || max !== null) {
      const amount = raw < 0n ? -raw : raw;
      if ((exact !== null && amount !== exact) || (min !== null && amount < min) || (max !== null && amount > max)) return false;
    }
    if (type === "private" || type === "external-bitcoin") {
      if (event.transactionType !== type) return false;
    } else if (type !== null && event.direction !== type) return false;
    return status === null || event.status === status;
  };
}

/** @type {import("./app.mjs").Handler} */
function activity({ state, session, query }) {
  const page = query.get("page") ?? "1";
  const pageSize = query.get("pageSize") ?? "25";
  const sort = query.get("sort") ?? "newest";
  const order = SORTS.find((known) => known === sort);
  if (!/^[1-9][0-9]{0,5}$/.test(page) || !PAGE_SIZES.includes(pageSize) || order === undefined) {
    refuse(400, "INVALID_REQUEST", "invalid activity query");
  }
  const matches = eventFilter(query);
  const wallet = state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId);
  const size = Number(pageSize);
  const start = (Number(page) - 1) * size;
  if (wallet !== undefined) followPayments(wallet);
  const { events, total } = wallet === undefined ? { events: [], total: 0 } : historyOf(wallet).page(order, start, size, matches);
  return { items: events.map((event) => ({ ...event })), total, page: Number(page) };
}

/**
 * The wallets a control request names: the one given, or every registered wallet.
 * @param {import("./state.mjs").State} state
 * @param {string | undefined} walletId
 */
function targets(state, walletId) {
  if (walletId === undefined) return [...state.wallets.values()];
  const wallet = state.wallets.get(walletId);
  if (wallet === undefined) refuse(404, "WALLET_NOT_FOUND", "unknown wallet");
  return [wallet];
}

/** @type {import("./app.mjs").Handler} */
function addEvent({ state, body, now }) {
  const b = checkBody(
    body,
    { id: text(1, 128), type: oneOf(EVENT_TYPES), status: oneOf(EVENT_STATUSES), title: text(0, 200), description: text(0, 500) },
    {
      walletId: uuid, direction: oneOf(DIRECTIONS), amountSats: sats, createdAt: isoTime, transactionType: oneOf(TRANSACTION_TYPES),
      asset: text(1, 40), address: text(1, 128), authoritativeStatus: text(1, 64),
    },
  );
  const { walletId, ...fields } = b;
  const wallets = targets(state, walletId);
  for (const wallet of wallets) {
    const history = historyOf(wallet);
    if (history.has(fields.id)) refuse(409, "EVENT_EXISTS", "an event with this id exists");
    if (history.size >= MAX_EVENTS_PER_WALLET) refuse(409, "TOO_MANY_EVENTS", "too many events");
  }
  const event = /** @type {ActivityEvent} */ ({ ...fields, createdAt: fields.createdAt ?? new Date(now).toISOString() });
  for (const wallet of wallets) historyOf(wallet).add({ ...event });
  return { event, wallets: wallets.length };
}

/** @type {import("./app.mjs").Handler} */
function changeStatus({ state, body }) {
  const b = checkBody(body, { id: text(1, 128), status: oneOf(EVENT_STATUSES) }, { walletId: uuid });
  let changed = 0;
  for (const wallet of targets(state, b.walletId)) {
    const event = historyOf(wallet).get(b.id);
    if (event !== undefined) {
      event.status = b.status;
      changed += 1;
    }
  }
  if (changed === 0) refuse(404, "EVENT_NOT_FOUND", "no event with this id");
  return { id: b.id, status: b.status, changed };
}

/**
 * A deterministic history of `count` events spread evenly over the `years` years before now:
 * mostly completed and confirmed Bitcoin transfers of every category, with some pending events
 * and some records the analytics must leave out.
 * @type {import("./app.mjs").Handler}
 */
function addBulk({ state, body, now }) {
  const b = checkBody(
    body,
    { count: (value) => Number.isSafeInteger(value) && /** @type {number} */ (value) >= 1 && /** @type {number} */ (value) <= MAX_BULK_EVENTS },
    { walletId: uuid, years: (value) => Number.isSafeInteger(value) && /** @type {number} */ (value) >= 1 && /** @type {number} */ (value) <= 50, prefix: text(1, 40) },
  );
  const count = /** @type {number} */ (b.count);
  const span = /** @type {number} */ (b.years ?? 3) * 365 * DAY_MS;
  const prefix = /** @type {string} */ (b.prefix ?? "bulk");
  const wallets = targets(state, /** @type {string | undefined} */ (b.walletId));
  for (const wallet of wallets) {
    if (historyOf(wallet).size + count > MAX_EVENTS_PER_WALLET) refuse(409, "TOO_MANY_EVENTS", "too many events");
    if (historyOf(wallet).hasPrefix(`${prefix}-`)) refuse(409, "EVENT_EXISTS", "a bulk history with this prefix exists");
  }
  /** @type {ActivityEvent[]} */
  const events = [];
  for (let i = 0; i < count; i += 1) {
    // Oldest first, the newest one minute before now.
    const createdAt = new Date(now - 60_000 - Math.floor(((count - 1 - i) * span) / count)).toISOString();
    const kind = i % 5;
    const sats = String(1_000 + ((i * 7_919) % 250_000));
    const status = i % 17 === 0 ? "pending" : i % 2 === 0 ? "completed" : "confirmed";
    /** @type {ActivityEvent} */
    const event =
      kind === 0 || kind === 3
        ? { id: `${prefix}-${i}`, type: "received", direction: "incoming", transactionType: "external-bitcoin", asset: "REGTEST BTC",
          status, amountSats: sats, createdAt, title: "Regtest deposit", description: `TXID ${i.toString(16).padStart(64, "0")} · 1 confirmation` }
        : kind === 1
          ? { id: `${prefix}-${i}`, type: "sent", direction: "outgoing", transactionType: "private", asset: "PRIVATE TRANSFER",
            status, amountSats: `-${sats}`, createdAt, title: "Private transfer", description: `Recipient: velmo1bulk${i}` }
          : { id: `${prefix}-${i}`, type: "sent", direction: "outgoing", transactionType: "external-bitcoin", asset: "REGTEST BTC",
            status, amountSats: `-${sats}`, createdAt, title: "External Bitcoin Send",
            description: `TXID ${(i + 1).toString(16).padStart(64, "f")} · Recipient: bcrt1qbulk${i} · Miner fee: 141 sats` };
    events.push(event);
  }
  for (const wallet of wallets) historyOf(wallet).addMany(events.map((event) => ({ ...event })));
  return { added: count, wallets: wallets.length };
}

/** @type {Array<import("./app.mjs").Route>} */
export const activityRoutes = [{ method: "GET", path: "/api/activity", auth: "full", handler: activity }];

/** @type {Array<import("./app.mjs").Route>} */
export const activityControlRoutes = [
  { method: "POST", path: "/standin/control/activity", auth: "control", handler: addEvent },
  { method: "POST", path: "/standin/control/activity/status", auth: "control", handler: changeStatus },
  { method: "POST", path: "/standin/control/activity/bulk", auth: "control", handler: addBulk },
];
