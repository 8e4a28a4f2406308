// A list of label and value rows, as the receipts and cards show them.

import type { ReactNode } from "react";
import { satsUnit, textDirection, type Locale } from "../../../i18n";
import { groupedInteger } from "../../../lib/figures";

export interface DetailRow {
  label: string;
  value: ReactNode;
  testId?: string;
}

export function DetailList({ rows }: { rows: readonly DetailRow[] }) {
  return (
    <dl className="grid gap-2 text-sm">
      {rows.map((row) => (
        <div key={row.label} className="flex flex-wrap items-baseline justify-between gap-x-4 gap-y-1 border-b border-border/60 pb-2 last:border-b-0">
          <dt className="text-muted-foreground">{row.label}</dt>
          <dd className="min-w-0 break-all text-end font-medium" data-testid={row.testId}>
            {row.value}
          </dd>
        </div>
      ))}
    </dl>
  );
}

/**
 * Sats in the locale's grouping (Western digits), then the locale's unit word, isolated from the
 * text around it. The number keeps left to right; the pair runs in the locale's direction, so an
 * Arabic or Persian reader meets the number first, at the right, and its unit after it.
 */
export function SatsValue({ sats, locale }: { sats: string; locale: string }) {
  return (
    <bdi dir={textDirection(locale as Locale)} className="tabular-nums">
      <bdi dir="ltr">{groupedInteger(BigInt(sats), locale)}</bdi> {satsUnit(locale as Locale)}
    </bdi>
  );
}
