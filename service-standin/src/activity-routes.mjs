// @ts-check
// The signed-in wallet's activity list, and the control endpoints that add an event or change an
// event's status, so tests and the demo can make the page's notifications appear.

import { checkBody, isoTime, oneOf, refuse, text, uuid } from "./checks.mjs";

const PAGE_SIZES = ["25", "50", "100"];
const SORTS = ["newest", "oldest", "highest", "lowest"];
export const EVENT_TYPES = ["received", "sent", "converted", "security", "update"];
export const EVENT_STATUSES = [
  "queued", "pending", "processing", "completed", "confirmed", "broadcast", "failed", "rejected", "cancelled", "reversed", "secured",
];
const DIRECTIONS = ["incoming", "outgoing"];
const MAX_EVENTS_PER_WALLET = 10_000;

/**
 * @typedef {{ id: string, type: string, direction?: string, status: string, amountSats?: string,
 *   createdAt: string, title: string, description: string }} ActivityEvent
 */

/** Events by wallet record; a wallet dropped by a reset takes its events with it. */
/** @type {WeakMap<object, ActivityEvent[]>} */
const eventsByWallet = new WeakMap();

/** @param {object} wallet */
function eventsOf(wallet) {
  let events = eventsByWallet.get(wallet);
  if (events === undefined) {
    events = [];
    eventsByWallet.set(wallet, events);
  }
  return events;
}

/** @param {unknown} value */
const sats = (value) => typeof value === "string" && /^-?(0|[1-9][0-9]{0,15})$/.test(value);

/** @param {ActivityEvent} event */
const amountOf = (event) => BigInt(event.amountSats ?? "0");

/** @type {Record<string, (a: ActivityEvent, b: ActivityEvent) => number>} */
const ORDER = {
  newest: (a, b) => Date.parse(b.createdAt) - Date.parse(a.createdAt),
  oldest: (a, b) => Date.parse(a.createdAt) - Date.parse(b.createdAt),
  highest: (a, b) => (amountOf(a) < amountOf(b) ? 1 : amountOf(a) > amountOf(b) ? -1 : 0),
  lowest: (a, b) => (amountOf(a) < amountOf(b) ? -1 : amountOf(a) > amountOf(b) ? 1 : 0),
};

/** @type {import("./app.mjs").Handler} */
function activity({ state, session, query }) {
  const page = query.get("page") ?? "1";
  const pageSize = query.get("pageSize") ?? "25";
  const sort = query.get("sort") ?? "newest";
  if (!/^[1-9][0-9]{0,5}$/.test(page) || !PAGE_SIZES.includes(pageSize) || !SORTS.includes(sort)) {
    refuse(400, "INVALID_REQUEST", "invalid activity query");
  }
  const wallet = state.wallets.get(/** @type {import("./state.mjs").Session} */ (session).walletId);
  const sorted = [...(wallet === undefined ? [] : eventsOf(wallet))].sort(ORDER[sort]);
  const size = Number(pageSize);
  const start = (Number(page) - 1) * size;
  return { items: sorted.slice(start, start + size).map((event) => ({ ...event })), total: sorted.length, page: Number(page) };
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
    { walletId: uuid, direction: oneOf(DIRECTIONS), amountSats: sats, createdAt: isoTime },
  );
  const { walletId, ...fields } = b;
  const wallets = targets(state, walletId);
  for (const wallet of wallets) {
    const events = eventsOf(wallet);
    if (events.some((event) => event.id === fields.id)) refuse(409, "EVENT_EXISTS", "an event with this id exists");
    if (events.length >= MAX_EVENTS_PER_WALLET) refuse(409, "TOO_MANY_EVENTS", "too many events");
  }
  const event = /** @type {ActivityEvent} */ ({ ...fields, createdAt: fields.createdAt ?? new Date(now).toISOString() });
  for (const wallet of wallets) eventsOf(wallet).push({ ...event });
  return { event, wallets: wallets.length };
}

/** @type {import("./app.mjs").Handler} */
function changeStatus({ state, body }) {
  const b = checkBody(body, { id: text(1, 128), status: oneOf(EVENT_STATUSES) }, { walletId: uuid });
  let changed = 0;
  for (const wallet of targets(state, b.walletId)) {
    for (const event of eventsOf(wallet)) {
      if (event.id === b.id) {
        event.status = b.status;
        changed += 1;
      }
    }
  }
  if (changed === 0) refuse(404, "EVENT_NOT_FOUND", "no event with this id");
  return { id: b.id, status: b.status, changed };
}

/** @type {Array<import("./app.mjs").Route>} */
export const activityRoutes = [{ method: "GET", path: "/api/activity", auth: "full", handler: activity }];

/** @type {Array<import("./app.mjs").Route>} */
export const activityControlRoutes = [
  { method: "POST", path: "/standin/control/activity", auth: "control", handler: addEvent },
  { method: "POST", path: "/standin/control/activity/status", auth: "control", handler: changeStatus },
];
