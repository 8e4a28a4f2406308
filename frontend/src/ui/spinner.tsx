// A turning progress mark. Its accessible name is a prop: the kit holds no texts. It turns in
// eight steps a second: with software painting every frame of a turn costs the window a whole
// composition, and a smooth turn beside a field being typed into (the send form's funds check)
// took more than the typing itself.

import { LoaderCircle } from "lucide-react";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export function Spinner({ label, className, ...props }: ComponentProps<"svg"> & { label: string }) {
  return (
    <LoaderCircle
      data-slot="spinner"
      role="status"
      aria-label={label}
      className={cn("size-4 animate-spin [animation-timing-function:steps(8,end)]", className)}
      {...props}
    />
  );
}
