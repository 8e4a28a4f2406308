// The geometry of the volume chart in its own 990 × 288 units: a scale, five grid lines and one
// slot per bucket holding a stacked sent bar and a received bar.

import { sentVolume, type AnalyticsBucket } from "./analytics-buckets";

export const CHART_WIDTH = 990;
export const CHART_HEIGHT = 288;
export const PLOT_LEFT = 125;
export const PLOT_RIGHT = 965;
export const PLOT_WIDTH = PLOT_RIGHT - PLOT_LEFT;
export const BASELINE = 240;
export const PLOT_HEIGHT = 220;
export const GRID_LABEL_X = 116;
export const SLOT_LABEL_Y = 269;
export const GRID_FRACTIONS = [0, 0.25, 0.5, 0.75, 1] as const;

export interface BarRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ChartSlot {
  key: string;
  x: number;
  width: number;
  internal: BarRect;
  external: BarRect;
  other: BarRect;
  received: BarRect;
  sent: number;
  labelled: boolean;
}

export interface GridLine {
  y: number;
  sats: number;
}

export interface ChartLayout {
  scale: number;
  grid: GridLine[];
  slots: ChartSlot[];
}

export function chartLayout(buckets: readonly AnalyticsBucket[], selectedIndex: number): ChartLayout {
  const sents = buckets.map(sentVolume);
  let scale = 1;
  for (let i = 0; i < buckets.length; i += 1) scale = Math.max(scale, sents[i]!, buckets[i]!.incoming);
  const grid = GRID_FRACTIONS.map((fraction) => ({ y: BASELINE - fraction * PLOT_HEIGHT, sats: Math.round(scale * fraction) }));
  const count = buckets.length;
  const width = count === 0 ? 0 : PLOT_WIDTH / count;
  const step = Math.max(1, Math.ceil(count / 10));
  const heightOf = (value: number) => (value / scale) * PLOT_HEIGHT;
  const slots = buckets.map((bucket, index): ChartSlot => {
    const x = PLOT_LEFT + index * width;
    const barWidth = width * 0.34;
    const sentX = x + width * 0.12;
    let top = BASELINE;
    const stack = (value: number): BarRect => {
      const height = heightOf(value);
      top -= height;
      return { x: sentX, y: top, width: barWidth, height };
    };
    const internal = stack(bucket.internal);
    const external = stack(bucket.external);
    const other = stack(bucket.other);
    const receivedHeight = heightOf(bucket.incoming);
    return {
      key: bucket.key,
      x,
      width,
      internal,
      external,
      other,
      received: { x: x + width * 0.54, y: BASELINE - receivedHeight, width: barWidth, height: receivedHeight },
      sent: sents[index]!,
      labelled: index % step === 0 || index === selectedIndex,
    };
  });
  return { scale, grid, slots };
}

/** The window's buckets in key order, empty ones for keys without events. */
export function windowBuckets(keys: readonly string[], buckets: ReadonlyMap<string, AnalyticsBucket>): AnalyticsBucket[] {
  return keys.map((key) => buckets.get(key) ?? { key, internal: 0, external: 0, other: 0, incoming: 0, count: 0 });
}

/** The chosen bucket when it is in the window, else the first with events, else the last. */
export function selectedIndex(buckets: readonly AnalyticsBucket[], chosen: string | null): number {
  if (chosen !== null) {
    const index = buckets.findIndex((bucket) => bucket.key === chosen);
    if (index >= 0) return index;
  }
  const first = buckets.findIndex((bucket) => bucket.count > 0);
  return first >= 0 ? first : buckets.length - 1;
}
