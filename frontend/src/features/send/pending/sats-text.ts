// Amount texts of the service's records: 1 to 16 digits without leading zeros, at most the
// Bitcoin supply in sats.

export const MAX_SATS = 2_100_000_000_000_000n;

export function isSatsText(value: unknown): value is string {
  return typeof value === "string" && /^(?:0|[1-9][0-9]{0,15})$/.test(value) && BigInt(value) <= MAX_SATS;
}

export function isDigitText(value: unknown): value is string {
  return typeof value === "string" && /^[0-9]+$/.test(value);
}
