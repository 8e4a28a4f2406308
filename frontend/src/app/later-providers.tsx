// The providers the application stack mounts around its gates: the update provider, and the
// terms gate, which lets its content through only once the current agreement was accepted.

import { agreementResources } from "../features/terms/agreement-resources";
import { agreementVerification } from "../features/terms/verify-resources";

export { UpdateProvider } from "../features/updates/update-provider";

// The digests of the built-in texts start as soon as the application loads; the boot waits for
// them before the first render, so the gate shows its verdict at once instead of a check that
// lasts a few milliseconds. A failed check settles this too: the gate then shows the failure.
export const agreementChecked: Promise<void> = agreementVerification(agreementResources).then(
  () => {},
  () => {},
);

/**
 * Asks for the terms to be accepted before anything else. It is mounted whatever state the built-in
 * agreement set is in: a set that is incomplete, unverifiable or not fully approved keeps the window
 * on the gate's blocked screen, never on the wallet.
 */
export { TermsGate } from "../features/terms/terms-gate";
