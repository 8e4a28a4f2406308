// A single-month calendar for picking one day; every text and the locale come from the caller.

import type { CSSProperties } from "react";
import { DayPicker, type DayPickerProps } from "react-day-picker";
import "react-day-picker/style.css";
import { cn } from "./cn";

export type CalendarProps = DayPickerProps;

// The library's variables on the element itself: its own sheet is not in a cascade layer, so
// utility classes could not override them.
const THEME = {
  "--rdp-accent-color": "var(--color-primary)",
  "--rdp-accent-background-color": "var(--color-muted)",
  "--rdp-today-color": "var(--color-foreground)",
  "--rdp-day-height": "2.25rem",
  "--rdp-day-width": "2.25rem",
  "--rdp-day_button-height": "2.1rem",
  "--rdp-day_button-width": "2.1rem",
} as CSSProperties;

export function Calendar({ className, style, ...props }: CalendarProps) {
  return <DayPicker data-slot="calendar" className={cn("text-sm", className)} style={{ ...THEME, ...style }} {...props} />;
}
