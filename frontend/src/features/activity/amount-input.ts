// Amount criteria as typed: whole sats, or BTC with at most eight decimals converted exactly.

export type AmountUnit = "sats" | "BTC";

const SATS = /^\d+$/;
const BTC = /^(\d*)(?:\.(\d{0,8}))?$/;

/** The sats a typed amount stands for as a decimal text, or undefined when it does not parse. */
export function parseAmountInput(typed: string, unit: AmountUnit): string | undefined {
  if (unit === "sats") return SATS.test(typed) ? BigInt(typed).toString() : undefined;
  const match = BTC.exec(typed);
  if (match === null) return undefined;
  const [, whole = "", fraction = ""] = match;
  if (whole === "" && fraction === "") return undefined;
  return (BigInt(whole === "" ? "0" : whole) * 100_000_000n + BigInt(fraction.padEnd(8, "0"))).toString();
}

/** A stored amount shown in the unit the inputs use. */
export function amountInputText(sats: string | undefined, unit: AmountUnit): string {
  if (sats === undefined) return "";
  if (unit === "sats") return sats;
  const value = BigInt(sats);
  const fraction = (value % 100_000_000n).toString().padStart(8, "0").replace(/0+$/, "");
  return fraction === "" ? (value / 100_000_000n).toString() : `${value / 100_000_000n}.${fraction}`;
}
