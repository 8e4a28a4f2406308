// Badges: short status words.

import type { ComponentProps } from "react";
import { cn } from "./cn";

export const badgeTones = {
  neutral: "border-border bg-secondary text-secondary-foreground",
  primary: "border-transparent bg-primary text-primary-foreground",
  outline: "border-border text-foreground",
  danger: "border-transparent bg-destructive text-destructive-foreground",
  success: "border-transparent bg-emerald-600 text-white",
  warning: "border-transparent bg-amber-500 text-black",
} as const;

export type BadgeTone = keyof typeof badgeTones;

export function Badge({ tone = "neutral", className, ...props }: ComponentProps<"span"> & { tone?: BadgeTone }) {
  return (
    <span
      data-slot="badge"
      data-tone={tone}
      className={cn(
        "inline-flex w-fit shrink-0 items-center gap-1 rounded-md border px-2 py-0.5 text-xs font-medium whitespace-nowrap [&_svg]:size-3",
        badgeTones[tone],
        className,
      )}
      {...props}
    />
  );
}
