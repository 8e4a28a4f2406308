// The monitors' service reads: through the desktop session (re-authenticating once when it was
// rejected), refused when the session is another wallet's, optionally with a time-out.

import { readWithDesktopSession } from "../../../../session/desktop-session";
import { getJsonWithSession } from "../payment-service";
import type { ReadOptions } from "./monitor-port";

export const WALLET_AUTHORIZATION_CHANGED = "Wallet authorization changed.";

export function readJsonForWallet(walletId: string, path: string, otherWallet: string, options: ReadOptions = {}): Promise<unknown> {
  const { requireMfa = false, ...init } = options;
  return readWithDesktopSession((session) => {
    if (session.walletId !== walletId || (requireMfa && !session.mfaComplete)) return Promise.reject(new Error(otherWallet));
    return getJsonWithSession(session, path, init);
  });
}

/** Runs `read` with a signal that aborts after `ms`. */
export async function withTimeout<T>(ms: number, read: (signal: AbortSignal) => Promise<T>): Promise<T> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ms);
  try {
    return await read(controller.signal);
  } finally {
    clearTimeout(timer);
  }
}

export function asRecord(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === "object" && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

export function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}
