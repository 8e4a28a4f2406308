// Providers whose screens arrive later, under their final names. Until then each passes its
// content through unchanged.

import type { ReactNode } from "react";
import { agreementResources, isAgreementSetComplete } from "../features/terms/agreement-resources";
import { TermsGate as AgreementGate } from "../features/terms/terms-gate";

/** The gate guards the window once the agreement comes in all its languages, each approved. */
const AGREEMENT_SET_COMPLETE = isAgreementSetComplete(agreementResources);

/** Holds the update notice. */
export function UpdateProvider({ children }: { children: ReactNode }) {
  return children;
}

/** Asks for the terms to be accepted before anything else. */
export function TermsGate({ children }: { children: ReactNode }) {
  return AGREEMENT_SET_COMPLETE ? <AgreementGate>{children}</AgreementGate> : children;
}
