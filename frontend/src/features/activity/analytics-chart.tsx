// The volume chart drawn by hand in SVG: grid lines with BTC labels, one slot per bucket with a
// stacked sent bar and a received bar; a slot is selected by pointer, focus or keyboard.

import type { KeyboardEvent } from "react";
import { useLocale } from "../../i18n";
import type { AnalyticsBucket, AnalyticsPeriod } from "./analytics-buckets";
import { btcText, bucketLabel, slotLabel } from "./analytics-labels";
import { numberFormat } from "./kept-formats";
import { analyticsText } from "./activity-texts";
import { CHART_HEIGHT, CHART_WIDTH, GRID_LABEL_X, PLOT_LEFT, PLOT_RIGHT, SLOT_LABEL_Y, chartLayout } from "./chart-layout";

export const CATEGORY_COLOURS = {
  internal: "#0d9488",
  external: "#6366f1",
  other: "#d97706",
  received: "#0284c7",
} as const;

export interface AnalyticsChartProps {
  period: AnalyticsPeriod;
  buckets: readonly AnalyticsBucket[];
  selected: number;
  onSelect: (key: string) => void;
}

export function AnalyticsChart({ period, buckets, selected, onSelect }: AnalyticsChartProps) {
  const { locale } = useLocale();
  const layout = chartLayout(buckets, selected);
  const count = numberFormat(locale);
  const keyDown = (key: string) => (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onSelect(key);
    }
  };
  return (
    <svg
      viewBox={`0 0 ${CHART_WIDTH} ${CHART_HEIGHT}`}
      role="group"
      aria-label={analyticsText(locale, "volume")}
      direction="ltr"
      data-analytics-chart
      className="h-auto w-full min-w-[680px] text-muted-foreground"
    >
      {layout.grid.map((line) => (
        <g key={line.y}>
          <line x1={PLOT_LEFT} x2={PLOT_RIGHT} y1={line.y} y2={line.y} stroke="currentColor" strokeOpacity={0.3} strokeDasharray="4 4" />
          <text x={GRID_LABEL_X} y={line.y} dy="0.32em" textAnchor="end" fontSize={11} fill="currentColor">
            {btcText(line.sats)}
          </text>
        </g>
      ))}
      {layout.slots.map((slot, index) => {
        const bucket = buckets[index]!;
        const label = `${bucketLabel(locale, period, slot.key)}: ${analyticsText(locale, "sent")} ${btcText(slot.sent)}; ${analyticsText(locale, "count")} ${count.format(bucket.count)}`;
        return (
          <g
            key={slot.key}
            role="button"
            tabIndex={0}
            aria-label={label}
            aria-pressed={index === selected}
            data-slot-key={slot.key}
            onMouseEnter={() => onSelect(slot.key)}
            onFocus={() => onSelect(slot.key)}
            onClick={() => onSelect(slot.key)}
            onKeyDown={keyDown(slot.key)}
            className="cursor-pointer outline-none focus-visible:[&>rect:first-child]:stroke-primary"
          >
            <rect
              x={slot.x}
              y={10}
              width={slot.width}
              height={240}
              fill={index === selected ? "currentColor" : "transparent"}
              fillOpacity={index === selected ? 0.12 : 0}
              strokeWidth={2}
            />
            <rect {...slot.internal} fill={CATEGORY_COLOURS.internal} />
            <rect {...slot.external} fill={CATEGORY_COLOURS.external} />
            <rect {...slot.other} fill={CATEGORY_COLOURS.other} />
            <rect {...slot.received} fill={CATEGORY_COLOURS.received} />
            {slot.labelled ? (
              <text x={slot.x + slot.width / 2} y={SLOT_LABEL_Y} textAnchor="middle" fontSize={11} fill="currentColor">
                {slotLabel(locale, period, slot.key)}
              </text>
            ) : null}
          </g>
        );
      })}
    </svg>
  );
}
