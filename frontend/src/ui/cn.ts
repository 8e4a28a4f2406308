// Class-name merging for the kit and the screens: conditional classes (clsx), with later
// utilities overriding earlier ones of the same kind (tailwind-merge).

import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

export type { ClassValue };

export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}
