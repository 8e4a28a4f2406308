// What the security page learns once per visit: the native status, then the service session and
// the authenticator status. Each step's failure decides the server line and the alert.

import { apiRequest, describeRuntimeError, isRecord } from "../../api/api-runtime";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { nativeWallet } from "../../native-bridge/native-wallet";
import type { SecurityStatus } from "../../native-bridge/native-records";
import { getDesktopSession } from "../../session/desktop-session";

export type ServerStatus =
  | "notAuthenticated"
  | "nativeWalletLocked"
  | "securityHold"
  | "nativeIpcFailure"
  | "authenticatedSession"
  | "authenticationFailed";

export interface SecurityPosture {
  server: ServerStatus;
  status: SecurityStatus | null;
  /** The authenticator status when the service answered it. */
  totp: { available: boolean; enabled: boolean } | null;
  error: string | null;
}

export const INITIAL_POSTURE: SecurityPosture = { server: "notAuthenticated", status: null, totp: null, error: null };

export interface PostureServices {
  status: () => Promise<SecurityStatus>;
  session: () => Promise<{ accessToken: string }>;
  totpStatus: (token: string) => Promise<unknown>;
}

export const desktopPostureServices: PostureServices = {
  status: () => nativeWallet.status(),
  session: () => getDesktopSession(),
  totpStatus: (token) => apiRequest("/auth/totp/status", { headers: { authorization: `Bearer ${token}` } }),
};

/** Reads the posture; outside the desktop window nothing is asked. */
export async function readSecurityPosture(services: PostureServices = desktopPostureServices): Promise<SecurityPosture> {
  if (!isNativeDesktop()) return INITIAL_POSTURE;
  let status: SecurityStatus;
  try {
    status = await services.status();
  } catch (error) {
    return { ...INITIAL_POSTURE, server: "nativeIpcFailure", error: describeRuntimeError(error) };
  }
  if (status.state !== "UNLOCKED") {
    return { ...INITIAL_POSTURE, status, server: status.state === "LOCKED" ? "nativeWalletLocked" : "securityHold" };
  }
  let server: ServerStatus = "notAuthenticated";
  try {
    const session = await services.session();
    server = "authenticatedSession";
    const reply = await services.totpStatus(session.accessToken);
    if (!isRecord(reply) || typeof reply.available !== "boolean" || typeof reply.enabled !== "boolean") {
      throw new Error("The service answered with an unexpected authenticator status.");
    }
    return { server, status, totp: { available: reply.available, enabled: reply.enabled }, error: null };
  } catch (error) {
    return { server: "authenticationFailed", status, totp: null, error: describeRuntimeError(error) };
  }
}
