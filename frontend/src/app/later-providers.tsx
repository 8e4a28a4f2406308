// The providers the application stack mounts around its gates: the update provider, and the
// terms gate, which passes its content through until the agreement set is complete.

import type { ReactNode } from "react";
import { agreementResources, isAgreementSetComplete } from "../features/terms/agreement-resources";
import { TermsGate as AgreementGate } from "../features/terms/terms-gate";
import { agreementVerification } from "../features/terms/verify-resources";

export { UpdateProvider } from "../features/updates/update-provider";

/** The gate guards the window once the agreement comes in all its languages, each approved. */
const AGREEMENT_SET_COMPLETE = isAgreementSetComplete(agreementResources);

// The digests of the built-in texts start as soon as the application loads, so they run while
// the first frame is drawn; the gate takes the same verification's answer when it mounts.
if (AGREEMENT_SET_COMPLETE) void agreementVerification(agreementResources);

/** Asks for the terms to be accepted before anything else. */
export function TermsGate({ children }: { children: ReactNode }) {
  return AGREEMENT_SET_COMPLETE ? <AgreementGate>{children}</AgreementGate> : children;
}
