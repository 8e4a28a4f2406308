// The text the authorization dialog shows for a failed confirmation.

import { sendCodeOf, errorText } from "./send-codes";

export type DialogErrorKey = "txAuthorizationExpired" | "txAuthorisationUnavailable" | "txIncorrectVaultPassword" | "txInvalidAuthenticatorCode";

export function describeAuthorizationError(error: unknown, text: (key: DialogErrorKey) => string): string {
  const code = sendCodeOf(error);
  if (code === "SEND_AUTH_EXPIRED") return text("txAuthorizationExpired");
  if (code !== null) return `${text("txAuthorisationUnavailable")} (${code})`;
  const message = errorText(error);
  const lower = message.toLowerCase();
  if (lower.includes("vault authentication failed")) return text("txIncorrectVaultPassword");
  if (lower.includes("authenticator factor rejected") || lower.includes("fresh authenticator factor required")) {
    return text("txInvalidAuthenticatorCode");
  }
  if (lower.includes("authorization challenge is expired") || lower.includes("authorization is expired")) return text("txAuthorizationExpired");
  return message === "" ? text("txAuthorisationUnavailable") : message;
}
