// The acceptance record in the page's local storage: read and judged at start, written once when
// the user accepts. Anything unreadable counts as no acceptance.

import { OWNER_APPROVED, type AgreementResources } from "./agreement-resources";

export const ACCEPTANCE_STORAGE_KEY = "velmorant:licence:explicit-consent:v2";
export const ACCEPT_ACTION = "ACCEPT";
export const ACCEPTANCE_REFUSED = "Explicit acceptance of the current approved agreement is required.";

export interface AcceptanceRecord {
  version: string;
  language: string;
  contentSha256: string;
  acceptedAt: string;
  action: string;
}

const SHA256_HEX = /^[0-9a-f]{64}$/;

const allApproved = (resources: AgreementResources) =>
  resources.languages.every((language) => language.reviewStatus === OWNER_APPROVED);

const parsesAsDate = (value: unknown) => typeof value === "string" && !Number.isNaN(Date.parse(value));

/** True when the stored record accepts this version of a text that is still the one built in. */
export function hasValidAcceptance(resources: AgreementResources, storage: Pick<Storage, "getItem">): boolean {
  try {
    const raw = storage.getItem(ACCEPTANCE_STORAGE_KEY);
    if (raw === null) return false;
    const record: unknown = JSON.parse(raw);
    if (record === null || typeof record !== "object" || Array.isArray(record)) return false;
    const { action, version, acceptedAt, language, contentSha256 } = record as Partial<Record<keyof AcceptanceRecord, unknown>>;
    return (
      action === ACCEPT_ACTION &&
      version === resources.version &&
      parsesAsDate(acceptedAt) &&
      allApproved(resources) &&
      resources.languages.some((entry) => entry.id === language && entry.sha256 === contentSha256)
    );
  } catch {
    return false;
  }
}

/** Stores the acceptance of one language's text; throws when it may not or cannot be stored. */
export function recordAcceptance(
  resources: AgreementResources,
  request: { languageId: string; action: string; now: Date },
  storage: Pick<Storage, "setItem">,
): AcceptanceRecord {
  const language = resources.languages.find((entry) => entry.id === request.languageId);
  const acceptedAt = Number.isNaN(request.now.getTime()) ? "" : request.now.toISOString();
  if (
    !allApproved(resources) ||
    request.action !== ACCEPT_ACTION ||
    language === undefined ||
    language.reviewStatus !== OWNER_APPROVED ||
    !SHA256_HEX.test(language.sha256) ||
    resources.version === "" ||
    !parsesAsDate(acceptedAt)
  ) {
    throw new Error(ACCEPTANCE_REFUSED);
  }
  const record: AcceptanceRecord = {
    version: resources.version,
    language: language.id,
    contentSha256: language.sha256,
    acceptedAt,
    action: ACCEPT_ACTION,
  };
  storage.setItem(ACCEPTANCE_STORAGE_KEY, JSON.stringify(record));
  return record;
}
