// A turning progress mark. Its accessible name is a prop: the kit holds no texts.

import { LoaderCircle } from "lucide-react";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export function Spinner({ label, className, ...props }: ComponentProps<"svg"> & { label: string }) {
  return (
    <LoaderCircle
      data-slot="spinner"
      role="status"
      aria-label={label}
      className={cn("size-4 animate-spin", className)}
      {...props}
    />
  );
}
