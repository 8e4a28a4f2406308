// The Velmorant mark (a faceted V in a rounded badge) and the wordmark beside it. Drawn for this
// wallet; the accessible name is a prop.

import { useId, type ComponentProps } from "react";
import { cn } from "./cn";

interface ArtworkProps extends Omit<ComponentProps<"svg">, "children"> {
  /** The accessible name; without it the artwork is decorative. */
  label?: string;
}

function labelling(label: string | undefined) {
  return label === undefined ? { "aria-hidden": true as const } : { role: "img", "aria-label": label };
}

export function LogoMark({ label, className, ...props }: ArtworkProps) {
  const id = useId();
  return (
    <svg
      data-slot="logo-mark"
      viewBox="0 0 64 64"
      xmlns="http://www.w3.org/2000/svg"
      className={cn("size-10", className)}
      {...labelling(label)}
      {...props}
    >
      <defs>
        <linearGradient id={`${id}-face`} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#3b82f6" />
          <stop offset="1" stopColor="#1e3a8a" />
        </linearGradient>
        <linearGradient id={`${id}-edge`} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#bfdbfe" />
          <stop offset="1" stopColor="#60a5fa" />
        </linearGradient>
      </defs>
      <rect x="2" y="2" width="60" height="60" rx="16" fill={`url(#${id}-face)`} />
      <rect x="2.75" y="2.75" width="58.5" height="58.5" rx="15.25" fill="none" stroke="#93c5fd" strokeOpacity=".35" strokeWidth="1.5" />
      <path d="M15 17h9.5L32 38.5 39.5 17H49L36.5 48h-9z" fill="#eff6ff" />
      <path d="M32 38.5 39.5 17H49L36.5 48z" fill={`url(#${id}-edge)`} />
      <circle cx="32" cy="12" r="2.5" fill="#bfdbfe" />
    </svg>
  );
}

export function Wordmark({ label, className, ...props }: ArtworkProps) {
  return (
    <svg
      data-slot="wordmark"
      viewBox="0 0 280 64"
      xmlns="http://www.w3.org/2000/svg"
      direction="ltr"
      className={cn("h-10 w-auto text-foreground", className)}
      {...labelling(label)}
      {...props}
    >
      <LogoMark x="0" y="0" width="64" height="64" />
      <text
        x="78"
        y="41"
        fill="currentColor"
        fontFamily="'Segoe UI', system-ui, Arial, sans-serif"
        fontSize="24"
        fontWeight="600"
        letterSpacing="3"
        textLength="190"
        lengthAdjust="spacingAndGlyphs"
      >
        VELMORANT
      </text>
    </svg>
  );
}
