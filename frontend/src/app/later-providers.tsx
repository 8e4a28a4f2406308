// Providers whose screens arrive later, under their final names. Until then each passes its
// content through unchanged (and the toaster draws nothing).

import type { ReactNode } from "react";

/** Applies the wallet's theme and preferences. */
export function PreferencesProvider({ children }: { children: ReactNode }) {
  return children;
}

/** The in-app notices. */
export function Toaster() {
  return null;
}

/** Holds the update notice. */
export function UpdateProvider({ children }: { children: ReactNode }) {
  return children;
}

/** Asks for the terms to be accepted before anything else. */
export function TermsGate({ children }: { children: ReactNode }) {
  return children;
}
