// A fee policy version as bindings carry it: a decimal text of a positive integer.

export const INVALID_POLICY_VERSION = "invalid route-bound fee policy version";

export function normalizePolicyVersion(value: unknown): string {
  let text: string | undefined;
  if (typeof value === "number") text = Number.isSafeInteger(value) && value > 0 ? String(value) : undefined;
  else if (typeof value === "string") text = value;
  if (text === undefined || !/^[1-9][0-9]*$/.test(text)) throw new Error(INVALID_POLICY_VERSION);
  return text;
}
