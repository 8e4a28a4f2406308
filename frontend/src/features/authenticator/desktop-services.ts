// The authenticator screens' services in the desktop window: the native public record, the
// desktop session and its audit queue, and the service's authenticator endpoints.

import { apiRequest } from "../../api/api-runtime";
import { nativeWallet } from "../../native-bridge/native-wallet";
import {
  authenticateWithTotp,
  getDesktopSession,
  getWalletSessionIdentitySnapshot,
  markDesktopSessionMfaComplete,
  recordAuditEvent,
  resetDesktopSession,
  type DesktopSession,
} from "../../session/desktop-session";
import type { AuthenticatorServices } from "./authenticator-services";

const bearer = (token: string): HeadersInit => ({ authorization: `Bearer ${token}` });

function post(path: string, token: string, body?: Record<string, string>, signal?: AbortSignal): Promise<unknown> {
  return apiRequest(path, {
    method: "POST",
    headers: bearer(token),
    cache: "no-store",
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    ...(signal === undefined ? {} : { signal }),
  });
}

export function desktopAuthenticatorServices(navigate: (path: string) => void): AuthenticatorServices {
  return {
    publicInfo: () => nativeWallet.publicInfo(),
    getSession: () => getDesktopSession(),
    authenticateWithTotp: (code, backup) => authenticateWithTotp(code, backup),
    // The expected session is always one these services handed out.
    markMfaComplete: (expected) => markDesktopSessionMfaComplete(expected as DesktopSession | undefined),
    resetSession: () => resetDesktopSession(),
    recordTotpVerified: (serviceWalletId) => recordAuditEvent("TOTP_VERIFIED", serviceWalletId),
    sessionIdentity: () => getWalletSessionIdentitySnapshot(),
    totpStatus: (token) => apiRequest("/auth/totp/status", { headers: bearer(token) }),
    enroll: (token) => post("/auth/totp/enroll", token),
    verify: (token, body) => post("/auth/totp/verify", token, body),
    manage: (path, token, body, signal) => post(path, token, body, signal),
    writeClipboard: (text) => navigator.clipboard.writeText(text),
    navigate,
  };
}
