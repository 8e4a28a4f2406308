// Buttons: one element, its tone and size from the tables below. A kit button never submits a
// form unless asked to (type "button" by default).

import { Slot } from "radix-ui";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export const buttonTones = {
  primary: "bg-primary text-primary-foreground border border-primary hover:bg-primary/90",
  secondary: "bg-secondary text-secondary-foreground border border-border hover:bg-secondary/80",
  outline: "border border-border bg-transparent hover:bg-muted",
  ghost: "border border-transparent bg-transparent hover:bg-muted",
  danger: "bg-destructive text-destructive-foreground border border-destructive hover:bg-destructive/90",
  link: "border border-transparent bg-transparent text-primary underline-offset-4 hover:underline",
} as const;

export const buttonSizes = {
  sm: "min-h-8 px-3 text-xs",
  md: "min-h-9 px-4 text-sm",
  lg: "min-h-11 px-6 text-base",
  icon: "size-9 p-0",
} as const;

export type ButtonTone = keyof typeof buttonTones;
export type ButtonSize = keyof typeof buttonSizes;

export interface ButtonProps extends ComponentProps<"button"> {
  tone?: ButtonTone;
  size?: ButtonSize;
  /** Renders the only child (a link, say) with the button's look instead of a button element. */
  asChild?: boolean;
}

export function buttonClasses(tone: ButtonTone = "primary", size: ButtonSize = "md", className?: string): string {
  return cn(
    "inline-flex shrink-0 cursor-pointer items-center justify-center gap-2 whitespace-nowrap rounded-md font-medium",
    "disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:size-4 [&_svg]:shrink-0",
    buttonTones[tone],
    buttonSizes[size],
    className,
  );
}

export function Button({ tone = "primary", size = "md", asChild = false, type = "button", className, ...props }: ButtonProps) {
  const Element = asChild ? Slot.Root : "button";
  return (
    <Element
      data-slot="button"
      data-tone={tone}
      type={asChild ? undefined : type}
      className={buttonClasses(tone, size, className)}
      {...props}
    />
  );
}
