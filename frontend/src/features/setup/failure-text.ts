// What a failed step shows: the message of an error object, else the rejected value as text (the
// native side rejects with its plain failure text).

export function failureText(reason: unknown): string {
  return reason instanceof Error ? reason.message : String(reason);
}
