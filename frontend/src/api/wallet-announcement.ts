// GET /api/wallet/announcement?locale=…: the live wallet announcement, if any. Public; the only
// header sent is the entity tag of the announcement already shown. The answer is read as a rule
// for the shown announcement: keep it, clear it, or replace it.

import { apiUrl } from "./api-runtime";

export interface LiveWalletAnnouncement {
  version: number;
  state: "live";
  message: string;
}

export type AnnouncementOutcome =
  | { kind: "keep" }
  | { kind: "clear" }
  | { kind: "show"; announcement: LiveWalletAnnouncement; etag: string };

export const getLiveWalletAnnouncementUrl = (locale: string) =>
  apiUrl(`/api/wallet/announcement?locale=${encodeURIComponent(locale)}`);

/** A body that is a live announcement with a finite version and a message that is not blank. */
export function readLiveAnnouncement(value: unknown): LiveWalletAnnouncement | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const record = value as Record<string, unknown>;
  const { version, state, message } = record;
  if (typeof version !== "number" || !Number.isFinite(version)) return null;
  if (state !== "live" || typeof message !== "string" || message.trim() === "") return null;
  return { version, state, message };
}

/** What an answer means for the shown announcement. */
export async function announcementOutcome(response: Response): Promise<AnnouncementOutcome> {
  if (response.status === 304 || !response.ok) return { kind: "keep" };
  let body: unknown;
  try {
    body = JSON.parse(await response.text());
  } catch {
    return { kind: "keep" };
  }
  if (body === null) return { kind: "clear" };
  const announcement = readLiveAnnouncement(body);
  if (announcement === null) return { kind: "keep" };
  return { kind: "show", announcement, etag: response.headers.get("etag") ?? "" };
}

/** One poll: the request with the held entity tag, read as an outcome; failures keep what is shown. */
export async function getLiveWalletAnnouncement(
  locale: string,
  etag: string,
  signal: AbortSignal,
  fetcher: typeof fetch = fetch,
): Promise<AnnouncementOutcome> {
  const headers: Record<string, string> = {};
  if (etag !== "") headers["If-None-Match"] = etag;
  let response: Response;
  try {
    response = await fetcher(getLiveWalletAnnouncementUrl(locale), { method: "GET", headers, signal, cache: "no-store" });
  } catch {
    return { kind: "keep" };
  }
  return announcementOutcome(response);
}
