// The check every start makes before the gate decides anything: the set is whole and each text
// is exactly the one its record names by hash.

import { agreementDigest } from "./agreement-digest";
import { AGREEMENT_LANGUAGE_COUNT, type AgreementResources } from "./agreement-resources";

export const INCOMPLETE_RESOURCES = "Incomplete agreement resources.";
export const CONTENT_MISMATCH = "Agreement content is missing or mismatched.";

/** Resolves when every text matches its record; rejects with the reason otherwise. */
export async function verifyAgreementResources(resources: AgreementResources): Promise<void> {
  const ids = new Set(resources.languages.map((language) => language.id));
  if (resources.languages.length !== AGREEMENT_LANGUAGE_COUNT || ids.size !== AGREEMENT_LANGUAGE_COUNT) {
    throw new Error(INCOMPLETE_RESOURCES);
  }
  for (const language of resources.languages) {
    if (typeof language.text !== "string" || language.text.trim() === "") throw new Error(CONTENT_MISMATCH);
  }
  // The digests run side by side; any text that differs from its record fails the whole set.
  const digests = await Promise.all(resources.languages.map((language) => agreementDigest(language.text)));
  if (digests.some((digest, index) => digest !== resources.languages[index]!.sha256)) throw new Error(CONTENT_MISMATCH);
}

const verifications = new WeakMap<AgreementResources, Promise<void>>();
const outcomes = new WeakMap<AgreementResources, boolean>();

/**
 * The verification of this (immutable) set, started once: the application starts it for the
 * built-in set while the page is still drawing its first frame, and the gate awaits that one.
 */
export function agreementVerification(resources: AgreementResources): Promise<void> {
  let verification = verifications.get(resources);
  if (verification === undefined) {
    verification = verifyAgreementResources(resources);
    verification.then(
      () => outcomes.set(resources, true),
      () => outcomes.set(resources, false), // read by the gate; never an unhandled rejection before it mounts
    );
    verifications.set(resources, verification);
  }
  return verification;
}

/** The outcome of this set's verification once it has settled (true: every text matches), else undefined. */
export function settledVerification(resources: AgreementResources): boolean | undefined {
  return outcomes.get(resources);
}
