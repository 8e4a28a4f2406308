// Texts of the update provider, its notice and the updates page (data only). A locale without a
// record of its own reads English; the four status texts are looked up by the full locale, then
// its language, then English.

import type { FeatureTable } from "../../i18n";

const en = {
  title: "Updates",
  description: "Manage Velmorant software updates.",
  installed: "Installed version",
  available: "Available version",
  check: "Check for Updates",
  checking: "Checking for updates…",
  failed: "The update service is temporarily unavailable.",
  notes: "What's included",
  noNotes: "Release notes are not available.",
  pending: "Installation is not enabled in this build.",
  updateNow: "Update Now",
  notification: "New update available",
};

export type UpdateTextKey = keyof typeof en;
export type UpdateTexts = Record<UpdateTextKey, string>;

export const updateTexts: FeatureTable<UpdateTexts> = { "en-US": en };

const enStatus = {
  noUpdates: "No updates available",
  latest: "You are running the latest available version of Velmorant Wallet.",
  upToDate: "Up to date",
  unableToCheck: "Unable to check for updates",
};

export type UpdateStatusKey = keyof typeof enStatus;
export type UpdateStatusTexts = Record<UpdateStatusKey, string>;

export const updateStatusTexts: FeatureTable<UpdateStatusTexts> = { "en-US": enStatus };

/** The status texts of a locale: its own, else its language's ("fr-CA" reads "fr"), else English. */
export function updateStatusTextsFor(locale: string): UpdateStatusTexts {
  const language = locale.split("-")[0] ?? locale;
  for (const key of [locale, language]) {
    const own = Object.hasOwn(updateStatusTexts, key) ? updateStatusTexts[key] : undefined;
    if (own !== undefined) return own;
  }
  return enStatus;
}
