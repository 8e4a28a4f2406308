// Providers whose screens arrive later, under their final names. Until then each passes its
// content through unchanged.

import type { ReactNode } from "react";

/** Holds the update notice. */
export function UpdateProvider({ children }: { children: ReactNode }) {
  return children;
}

/** Asks for the terms to be accepted before anything else. */
export function TermsGate({ children }: { children: ReactNode }) {
  return children;
}
