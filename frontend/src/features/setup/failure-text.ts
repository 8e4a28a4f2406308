// What a failed step shows: the message of an error object, else the rejected value as text (the
// native side rejects with its plain failure text).

export function failureText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}

/** The failure's own text when it has one, else the card's localized fallback. */
export function failureOr(reason: unknown, fallback: string): string {
  if (reason instanceof Error && reason.message !== "") return reason.message;
  if (typeof reason === "string" && reason !== "") return reason;
  return fallback;
}
