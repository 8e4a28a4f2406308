// The built-in agreement texts and their records, as scripts/terms-records.mjs builds them from
// terms/ (data only; regenerate, never edit the JSON by hand).

import built from "./agreement-resources.json";

/** One language of the agreement: its text, the hashes of its sources and its labels. */
export interface AgreementLanguage {
  id: string;
  name: string;
  file: string;
  sha256: string;
  labelsSha256: string;
  nsisSha256: string;
  reviewStatus: string;
  termsVersion: string;
  ageClause: string;
  text: string;
  accept: string;
  decline: string;
  title: string;
  readToEnd: string;
  languageLabel: string;
}

export interface AgreementResources {
  version: string;
  status: string;
  sourceCanonicalSha256: string;
  languages: readonly AgreementLanguage[];
}

/** The review status of an approved text and of an approved set. */
export const OWNER_APPROVED = "OWNER_APPROVED";

/** How many languages the agreement comes in. */
export const AGREEMENT_LANGUAGE_COUNT = 14;

export const agreementResources: AgreementResources = built;

/** True when the set holds every language, each approved: only then does the gate guard the window. */
export function isAgreementSetComplete(resources: AgreementResources): boolean {
  return (
    resources.status === OWNER_APPROVED &&
    resources.languages.length === AGREEMENT_LANGUAGE_COUNT &&
    new Set(resources.languages.map((language) => language.id)).size === AGREEMENT_LANGUAGE_COUNT &&
    resources.languages.every((language) => language.reviewStatus === OWNER_APPROVED)
  );
}
