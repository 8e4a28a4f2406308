// The service says whether a payment still belongs on the Send screen; the page recomputes that
// answer from the record's own facts and accepts it only when the two agree.

import { moveToHistory } from "./acceptance";
import type { RecordStorage } from "./payment-records";
import type { PaymentIdentity } from "./payment-identity";

export const PRESENTATION_IDENTITY = "Original payment presentation identity differs.";
export const PRESENTATION_DIRECTION = "Original payment direction differs.";
export const PRESENTATION_TIME = "Original payment time unavailable.";
export const PRESENTATION_POLICY = "Original payment presentation policy differs.";
export const REMAINS_ON_SEND = "Original payment remains on Send.";
export const PRESENTATION_FOREGROUND_CHANGED = "The foreground payment changed.";

export const EXTERNAL_SEND_WINDOW_MS = 10_800_000;
const ROUTE_DIRECTIONS = ["MAINNET_TO_PRIVATE", "PRIVATE_TO_MAINNET", "MIXED_TO_MAINNET"];
const EXTERNAL_DIRECTIONS = ["MAINNET_TO_MAINNET", "PRIVATE_TO_MAINNET", "MIXED_TO_MAINNET"];

type Presentation = Readonly<Record<string, unknown>>;

function time(value: unknown): number {
  return typeof value === "string" ? Date.parse(value) : Number.NaN;
}

/** An ISO 8601 instant with its offset: "Z" or "+hh:mm", with or without fractions of a second. */
const INSTANT = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d{1,9})?(Z|[+-]\d{2}:\d{2})$/;

/** The deadline the record states is the given instant, however the service spelled it. */
function sameInstant(value: unknown, expected: number | null): boolean {
  if (expected === null) return value === null;
  return typeof value === "string" && INSTANT.test(value) && Date.parse(value) === expected;
}

/** True when the payment may leave the Send screen; throws when the record does not add up. */
export function mayLeaveSend(identity: PaymentIdentity, record: Presentation): boolean {
  const r = record;
  if (
    r.version !== 1 ||
    r.walletId !== identity.walletId ||
    r.kind !== identity.kind ||
    r.operationId !== identity.operationId ||
    typeof r.state !== "string" ||
    r.state === "" ||
    r.financialStateChanged !== false ||
    r.statusCheckIntervalSeconds !== 120
  ) {
    throw new Error(PRESENTATION_IDENTITY);
  }
  const direction = r.direction;
  const directionOk =
    identity.kind === "private"
      ? direction === "PRIVATE_TO_PRIVATE"
      : identity.kind === "bitcoinClient"
        ? direction === "MAINNET_TO_MAINNET"
        : typeof direction === "string" && ROUTE_DIRECTIONS.includes(direction);
  if (!directionOk) throw new Error(PRESENTATION_DIRECTION);
  const createdAt = time(r.createdAt);
  const serverNow = time(r.serverNow);
  if (Number.isNaN(createdAt) || Number.isNaN(serverNow) || createdAt > serverNow) throw new Error(PRESENTATION_TIME);
  const external = EXTERNAL_DIRECTIONS.includes(direction as string);
  const completed = r.state === (identity.kind === "bitcoinClient" ? "CONFIRMED" : "COMPLETED");
  const aged = external && serverNow - createdAt >= EXTERNAL_SEND_WINDOW_MS;
  const deadline = external ? createdAt + EXTERNAL_SEND_WINDOW_MS : null;
  const reason = completed ? "VERIFIED_COMPLETION" : aged ? "EXTERNAL_THREE_HOURS" : "PENDING";
  const showOnSend = !completed && !aged;
  if (
    r.external !== external ||
    r.completed !== completed ||
    r.showOnSend !== showOnSend ||
    !sameInstant(r.externalSendDeadline, deadline) ||
    r.reason !== reason
  ) {
    throw new Error(PRESENTATION_POLICY);
  }
  return !showOnSend;
}

/** Moves a payment the presentation record lets go to the history, without acceptance. */
export function leaveByPresentation(identity: PaymentIdentity, record: Presentation, storage?: RecordStorage): void {
  if (!mayLeaveSend(identity, record)) throw new Error(REMAINS_ON_SEND);
  moveToHistory(identity, { before: PRESENTATION_FOREGROUND_CHANGED, after: PRESENTATION_FOREGROUND_CHANGED }, storage);
}
