// The service refuses a sign-in without the second factor with the payload code "TOTP_REQUIRED".

export const TOTP_REQUIRED = "TOTP_REQUIRED";

/** True for a service failure whose payload code says the session needs the second factor. */
export function isTotpRequired(reason: unknown): boolean {
  if (reason === null || typeof reason !== "object") return false;
  const failure = reason as { code?: unknown; details?: { payload?: { code?: unknown } } };
  return failure.code === TOTP_REQUIRED || failure.details?.payload?.code === TOTP_REQUIRED;
}
