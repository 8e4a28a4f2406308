// The local queue of audit events: recorded on this device, uploaded to the service with the
// session's bearer, and removed only once the service confirmed every event sent.

import { apiRequest, isRecord } from "../api/api-runtime";

export const AUDIT_QUEUE_KEY = "velmorant.audit.queue.v1";
export const AUDIT_QUEUE_LIMIT = 100;
export const AUDIT_UPLOAD_DEFERRED = "Velmorant audit upload deferred; retrying on the next authenticated opportunity.";

export const AUDIT_EVENT_TYPES = [
  "WALLET_CREATED",
  "WALLET_UNLOCKED",
  "WALLET_LOCKED",
  "TOTP_ENROLLED",
  "TOTP_VERIFIED",
  "RECOVERY_PACKAGE_UPLOADED",
  "RECOVERY_PACKAGE_DELETED",
] as const;

export type AuditEventType = (typeof AUDIT_EVENT_TYPES)[number];

export interface AuditEvent {
  id: string;
  type: AuditEventType;
  occurredAt: string;
  walletId: string;
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

function isAuditEvent(value: unknown): value is AuditEvent {
  if (!isRecord(value)) return false;
  return (
    typeof value.id === "string" &&
    UUID.test(value.id) &&
    typeof value.type === "string" &&
    (AUDIT_EVENT_TYPES as readonly string[]).includes(value.type) &&
    typeof value.occurredAt === "string" &&
    !Number.isNaN(Date.parse(value.occurredAt)) &&
    typeof value.walletId === "string" &&
    value.walletId.trim() !== ""
  );
}

function storage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : (window.localStorage ?? null);
  } catch {
    return null;
  }
}

function write(events: AuditEvent[]): void {
  try {
    storage()?.setItem(AUDIT_QUEUE_KEY, JSON.stringify(events));
  } catch {
    // a full or disabled storage loses nothing already queued
  }
}

/** The valid queued events, oldest first, at most the limit; a broken queue starts empty. */
export function readAuditQueue(): AuditEvent[] {
  let stored: string;
  try {
    stored = storage()?.getItem(AUDIT_QUEUE_KEY) ?? "[]";
  } catch {
    write([]);
    return [];
  }
  let events: AuditEvent[];
  try {
    const parsed: unknown = JSON.parse(stored);
    if (!Array.isArray(parsed)) throw new TypeError("not a list");
    events = parsed
      .filter(isAuditEvent)
      .slice(-AUDIT_QUEUE_LIMIT)
      .map(({ id, type, occurredAt, walletId }) => ({ id, type, occurredAt, walletId }));
  } catch {
    write([]);
    return [];
  }
  if (JSON.stringify(events) !== stored) write(events);
  return events;
}

/** Queues one event; an unknown type or an empty wallet id is ignored. */
export function recordAuditEvent(type: AuditEventType, walletId: string): void {
  if (!(AUDIT_EVENT_TYPES as readonly string[]).includes(type) || typeof walletId !== "string" || walletId === "") return;
  const event: AuditEvent = { id: crypto.randomUUID(), type, occurredAt: new Date().toISOString(), walletId };
  write([...readAuditQueue(), event].slice(-AUDIT_QUEUE_LIMIT));
}

/** Uploads the queued events of one wallet; on any failure they stay queued. */
export async function uploadAuditEvents(token: string, walletId: string): Promise<void> {
  const events = readAuditQueue().filter((event) => event.walletId === walletId);
  if (events.length === 0) return;
  try {
    const reply = await apiRequest("/audit/events", {
      method: "POST",
      headers: { authorization: `Bearer ${token}` },
      body: JSON.stringify({ events }),
    });
    const accepted = isRecord(reply) && reply.accepted === true;
    const count = isRecord(reply) && typeof reply.acceptedCount === "number" ? reply.acceptedCount : 0;
    if (!accepted || !(count >= events.length)) throw new Error("audit events not accepted");
    const sent = new Set(events.map((event) => event.id));
    write(readAuditQueue().filter((event) => !(event.walletId === walletId && sent.has(event.id))));
  } catch {
    console.warn(AUDIT_UPLOAD_DEFERRED);
  }
}
