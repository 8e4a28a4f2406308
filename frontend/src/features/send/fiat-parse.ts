// Reading a fiat amount typed in the user's locale into minor units.

import { figureLocale } from "../../lib/figures";

export const LOCALE_GROUPING_TEXT = "Use valid locale grouping";

export type FiatParse = { ok: true; minor: bigint } | { ok: false; error: string };

export interface NumberSeparators {
  group: string;
  decimal: string;
}

export function localeSeparators(locale: string): NumberSeparators {
  const parts = new Intl.NumberFormat(figureLocale(locale)).formatToParts(1234567.5);
  return {
    group: parts.find((part) => part.type === "group")?.value ?? ",",
    decimal: parts.find((part) => part.type === "decimal")?.value ?? ".",
  };
}

function decimalsText(digits: number): string {
  return `Use a fiat amount with at most ${digits === 2 ? "two" : "zero"} decimals`;
}

/** Parses `text` for `locale` into minor units of a currency with `digits` minor digits. */
export function parseFiatText(text: string, locale: string, digits: number): FiatParse {
  const { group, decimal } = localeSeparators(locale);
  const typed = text.trim();
  if (typed.includes(group)) {
    const whole = typed.split(decimal)[0] ?? "";
    const groups = whole.split(group);
    const valid = groups.every((part, index) => (index === 0 ? /^\d{1,3}$/.test(part) : /^\d{3}$/.test(part)));
    if (!valid) return { ok: false, error: LOCALE_GROUPING_TEXT };
  }
  const plain = typed.replace(/[\s\u00A0\u202F]/gu, "").split(group).join("").split(decimal).join(".");
  const pattern = digits === 0 ? /^(?:0|[1-9][0-9]*)$/ : new RegExp(`^(?:0|[1-9][0-9]*)(?:\\.[0-9]{1,${digits}})?$`);
  if (!pattern.test(plain)) return { ok: false, error: decimalsText(digits) };
  const [whole = "0", fraction = ""] = plain.split(".");
  return { ok: true, minor: BigInt(whole) * 10n ** BigInt(digits) + BigInt(fraction.padEnd(digits, "0") || "0") };
}
