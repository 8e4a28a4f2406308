// The failure codes of the native on-chain send, recognized when an error's text is exactly one.

export const SEND_CODES = [
  "SEND_AUTH_TOKEN_PARSE_FAILED",
  "SEND_AUTH_PINNED_KEY_MISSING",
  "SEND_AUTH_SIGNATURE_INVALID",
  "SEND_AUTH_BINDING_HASH_MISMATCH",
  "SEND_AUTH_WALLET_MISMATCH",
  "SEND_AUTH_KIND_MISMATCH",
  "SEND_AUTH_EXPIRED",
  "SEND_AUTH_CAPABILITY_INVALID",
  "SEND_APPROVAL_MISMATCH",
  "SEND_PSBT_VALIDATION_FAILED",
  "SEND_LOCAL_SIGNING_FAILED",
  "SEND_WALLET_LOCKED",
  "SEND_WATCH_ONLY",
] as const;
export type SendCode = (typeof SEND_CODES)[number];

export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return "";
}

export function sendCodeOf(error: unknown): SendCode | null {
  const text = errorText(error);
  return (SEND_CODES as readonly string[]).includes(text) ? (text as SendCode) : null;
}
