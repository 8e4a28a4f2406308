// A single-month calendar for picking one day; every text and the locale come from the caller.

import { DayPicker, type DayPickerProps } from "react-day-picker";
import "react-day-picker/style.css";
import { cn } from "./cn";

export type CalendarProps = DayPickerProps;

export function Calendar({ className, ...props }: CalendarProps) {
  return (
    <DayPicker
      data-slot="calendar"
      className={cn(
        "text-sm [--rdp-accent-color:var(--color-primary)] [--rdp-accent-background-color:var(--color-muted)]",
        "[--rdp-day-height:2.25rem] [--rdp-day-width:2.25rem] [--rdp-day_button-height:2.1rem] [--rdp-day_button-width:2.1rem]",
        className,
      )}
      {...props}
    />
  );
}
