// The providers the application stack mounts around its gates: the update provider, and the
// terms gate, which lets its content through only once the current agreement was accepted.

import { agreementResources } from "../features/terms/agreement-resources";
import { agreementVerification } from "../features/terms/verify-resources";

export { UpdateProvider } from "../features/updates/update-provider";

// The digests of the built-in texts start as soon as the application loads, so they run while
// the first frame is drawn; the gate takes the same verification's answer when it mounts.
void agreementVerification(agreementResources);

/**
 * Asks for the terms to be accepted before anything else. It is mounted whatever state the built-in
 * agreement set is in: a set that is incomplete, unverifiable or not fully approved keeps the window
 * on the gate's blocked screen, never on the wallet.
 */
export { TermsGate } from "../features/terms/terms-gate";
