import { describe, expect, it } from "vitest";
import { ApiRuntimeError } from "../../api/api-runtime";
import { SessionSupersededError } from "../../session/desktop-session";
import { continueFailure, SessionChangedError, type ContinueFailure, type ContinueStep } from "./continue-failure";

const service = (kind: ConstructorParameters<typeof ApiRuntimeError>[0], status?: number, code?: string) =>
  new ApiRuntimeError(kind, "service text", { endpoint: "/auth/authenticate", status, payload: code === undefined ? undefined : { code } });
const timeout = Object.assign(new Error("The request timed out"), { name: "TimeoutError" });

describe("what Continue to wallet says when it fails", () => {
  it.each<[string, ContinueStep, unknown, ContinueFailure]>([
    ["the service not reached", "session", service("API_UNREACHABLE"), { key: "accessError" }],
    ["a request that timed out", "session", timeout, { key: "accessError" }],
    ["a fetch that failed", "session", new TypeError("Load failed"), { key: "accessError" }],
    ["a session changed since the enrolment", "session", new SessionChangedError("Enrollment session changed."), { key: "continueSessionChanged" }],
    ["a session replaced while it was marked complete", "session", new SessionSupersededError(), { key: "continueSessionChanged" }],
    ["a new sign-in that now needs a code", "session", service("REQUEST_REJECTED", 401, "TOTP_REQUIRED"), { key: "continueSessionChanged" }],
    ["a token the service no longer takes", "session", service("AUTHENTICATION_FAILED", 401), { key: "continueSessionChanged" }],
    ["the service refusing", "session", service("REQUEST_REJECTED", 503), { key: "continueServiceRefused" }],
    ["an invalid sign-in reply", "session", new Error("The server returned an invalid session expiry. Authenticate again."), { key: "continueSessionChanged" }],
    ["the open wallet not readable", "record", "wallet is locked", { key: "continueWalletUnreadable" }],
    ["the next step's own text", "complete", new Error("Zugriff konnte nicht bestätigt werden."), { own: "Zugriff konnte nicht bestätigt werden." }],
    ["the next step without a text", "complete", new Error(""), { key: "accessError" }],
  ])("%s", (_what, step, reason, expected) => {
    expect(continueFailure(step, reason)).toEqual(expected);
  });
});
