// @ts-check
// Bearer sessions: issued after a device proved itself, refused in the two shapes the page knows.

import { newToken } from "./crypto.mjs";
import { refuse } from "./checks.mjs";

export const SESSION_SECONDS = 900;

/**
 * @param {import("./state.mjs").State} state
 * @param {{ walletId: string, deviceId: string, mfaComplete: boolean, now: number }} grant
 */
export function issueSession(state, { walletId, deviceId, mfaComplete, now }) {
  const token = newToken();
  state.sessions.set(token, { token, walletId, deviceId, mfaComplete, expiresAt: now + SESSION_SECONDS * 1000 });
  return token;
}

/**
 * The session of a request's bearer header, or null when the request carries none.
 * @param {import("./state.mjs").State} state
 * @param {string | undefined} header
 * @param {number} now
 */
export function sessionOf(state, header, now) {
  if (header === undefined || header === "") return null;
  const match = /^Bearer ([A-Za-z0-9_-]{1,256})$/.exec(header);
  const session = match === null ? undefined : state.sessions.get(match[1] ?? "");
  if (session === undefined || session.expiresAt <= now) {
    if (session !== undefined) state.sessions.delete(session.token);
    refuse(401, "SESSION_INVALID", "session is expired, revoked, or unavailable");
  }
  return session;
}

/**
 * @param {import("./state.mjs").State} state
 * @param {string | undefined} header
 * @param {number} now
 */
export function requireSession(state, header, now) {
  const session = sessionOf(state, header, now);
  if (session === null) refuse(401, "SESSION_REQUIRED", "missing bearer session");
  return session;
}
