// Text inputs and text areas.

import type { ComponentProps } from "react";
import { cn } from "./cn";

const FIELD =
  "w-full min-w-0 rounded-md border border-input bg-background px-3 py-2 text-sm text-foreground shadow-xs " +
  "placeholder:text-muted-foreground disabled:cursor-not-allowed disabled:opacity-50 " +
  "aria-invalid:border-destructive focus-visible:border-ring";

export function Input({ className, type = "text", ...props }: ComponentProps<"input">) {
  return <input data-slot="input" type={type} className={cn("h-9", FIELD, className)} {...props} />;
}

export function Textarea({ className, ...props }: ComponentProps<"textarea">) {
  return <textarea data-slot="textarea" className={cn("min-h-20", FIELD, className)} {...props} />;
}
