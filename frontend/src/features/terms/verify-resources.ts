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
    if ((await agreementDigest(language.text)) !== language.sha256) throw new Error(CONTENT_MISMATCH);
  }
}
