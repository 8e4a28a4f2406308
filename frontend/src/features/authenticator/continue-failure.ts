// What "Continue to wallet" says when it fails, by the step that failed and why: the service not
// reached, the session changed since the enrolment (locked, timed out, renewed, or a new sign-in
// that now needs a code), the open wallet not readable on this device, the service refusing, or
// the next step's own text (the access check after the panel says what it found).

import { ApiRuntimeError } from "../../api/api-runtime";
import { isTotpRequired } from "../../session/totp-required";

export type ContinueStep = "session" | "record" | "complete";

export type ContinueFailureKey = "accessError" | "continueSessionChanged" | "continueWalletUnreadable" | "continueServiceRefused";

/** A failure of "Continue to wallet": a text key of the panel, or the next step's own text. */
export type ContinueFailure = { key: ContinueFailureKey } | { own: string };

/** The session is not the one the enrolment had: the enrolment check or the session store said so. */
export class SessionChangedError extends Error {
  override readonly name = "SessionChangedError";
}

function unreachable(reason: unknown): boolean {
  if (reason instanceof ApiRuntimeError) return reason.kind === "API_UNREACHABLE";
  const name = reason instanceof Error || (typeof reason === "object" && reason !== null) ? (reason as { name?: unknown }).name : undefined;
  return name === "TypeError" || name === "TimeoutError" || name === "AbortError";
}

function sessionChanged(reason: unknown): boolean {
  if (reason instanceof SessionChangedError || isTotpRequired(reason)) return true;
  const name = reason !== null && typeof reason === "object" ? (reason as { name?: unknown }).name : undefined;
  if (name === "SessionSupersededError") return true;
  return reason instanceof ApiRuntimeError && (reason.kind === "AUTHENTICATION_FAILED" || reason.details.status === 401);
}

export function continueFailure(step: ContinueStep, reason: unknown): ContinueFailure {
  if (step === "complete") {
    const own = reason instanceof Error ? reason.message : typeof reason === "string" ? reason : "";
    return own.trim() === "" ? { key: "accessError" } : { own };
  }
  if (unreachable(reason)) return { key: "accessError" };
  if (sessionChanged(reason)) return { key: "continueSessionChanged" };
  if (step === "record") return { key: "continueWalletUnreadable" };
  if (reason instanceof ApiRuntimeError) return { key: "continueServiceRefused" };
  // a failure of the page's own session store (an expired or invalid sign-in reply)
  return { key: "continueSessionChanged" };
}
