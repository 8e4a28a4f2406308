// Text inputs and text areas.

import type { ComponentProps } from "react";
import { cn } from "./cn";

const FIELD =
  "w-full min-w-0 rounded-md border border-input bg-background px-3 py-2 text-sm text-foreground shadow-xs " +
  "placeholder:text-muted-foreground disabled:cursor-not-allowed disabled:opacity-50 " +
  "aria-invalid:border-destructive focus-visible:border-ring";

/**
 * Every field has a length bound far above any real entry (an address, a name, a password), so a
 * huge paste is cut at once instead of stalling the page; a field may set its own, tighter one.
 */
export const INPUT_MAX_LENGTH = 1024;
/** Text areas hold whole files (a backup, a recovery package): a bound far above those. */
export const TEXTAREA_MAX_LENGTH = 65_536;

export function Input({ className, type = "text", maxLength = INPUT_MAX_LENGTH, ...props }: ComponentProps<"input">) {
  return <input data-slot="input" type={type} maxLength={maxLength} className={cn("h-9", FIELD, className)} {...props} />;
}

export function Textarea({ className, maxLength = TEXTAREA_MAX_LENGTH, ...props }: ComponentProps<"textarea">) {
  return <textarea data-slot="textarea" maxLength={maxLength} className={cn("min-h-20", FIELD, className)} {...props} />;
}
