// The providers the application stack mounts around its gates: the update provider, and the
// terms gate, which passes its content through until the agreement set is complete.

import type { ReactNode } from "react";
import { agreementResources, isAgreementSetComplete } from "../features/terms/agreement-resources";
import { TermsGate as AgreementGate } from "../features/terms/terms-gate";

export { UpdateProvider } from "../features/updates/update-provider";

/** The gate guards the window once the agreement comes in all its languages, each approved. */
const AGREEMENT_SET_COMPLETE = isAgreementSetComplete(agreementResources);

/** Asks for the terms to be accepted before anything else. */
export function TermsGate({ children }: { children: ReactNode }) {
  return AGREEMENT_SET_COMPLETE ? <AgreementGate>{children}</AgreementGate> : children;
}
