// Service calls of the payment screens: POSTs with the session's bearer token, and reads through
// the desktop session that refuse when the session belongs to another wallet. Each ends at the
// request time-out.

import { apiRequest } from "../../../api/api-runtime";
import { readWithDesktopSession, type DesktopSession } from "../../../session/desktop-session";
import { withDeadline } from "../service-deadline";

export type ServiceRecord = Record<string, unknown>;

function asRecord(value: unknown): ServiceRecord {
  if (value === null || typeof value !== "object" || Array.isArray(value)) throw new Error("The service answered with an unexpected reply.");
  return value as ServiceRecord;
}

export async function postWithSession(session: DesktopSession, path: string, body: ServiceRecord): Promise<ServiceRecord> {
  return asRecord(
    await withDeadline((signal) =>
      apiRequest(path, { method: "POST", body: JSON.stringify(body), headers: { authorization: `Bearer ${session.accessToken}` }, signal }),
    ),
  );
}

/** A GET with the session's bearer token; the reply as parsed (a list is allowed). */
export function getJsonWithSession(session: DesktopSession, path: string, init: { signal?: AbortSignal; cache?: RequestCache } = {}): Promise<unknown> {
  return withDeadline((signal) => apiRequest(path, { ...init, headers: { authorization: `Bearer ${session.accessToken}` }, signal }), init.signal);
}

export async function getWithSession(session: DesktopSession, path: string, init: { signal?: AbortSignal; cache?: RequestCache } = {}): Promise<ServiceRecord> {
  return asRecord(await getJsonWithSession(session, path, init));
}

/** A GET through the desktop session; refuses with `otherWallet` when the session is another wallet's. */
export function readForWallet(walletId: string, path: string, otherWallet: string, init: { signal?: AbortSignal; cache?: RequestCache } = {}): Promise<ServiceRecord> {
  return readWithDesktopSession(async (session) => {
    if (session.walletId !== walletId) throw new Error(otherWallet);
    return getWithSession(session, path, init);
  });
}
