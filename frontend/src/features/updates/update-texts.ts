// Texts of the update provider, its notice and the updates page (data only). Other locales'
// texts come with each locale's chunk ("fr-CA" holds the French ones); until it has loaded,
// English.

import { chunkedEntry, defineChunkedTable } from "../../i18n/chunked-table";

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

export const updateTable = defineChunkedTable("updates", "updates", en);

/** The update texts of the locale. */
export function updateTextsFor(locale: string): UpdateTexts {
  return chunkedEntry(updateTable, locale);
}

const enStatus = {
  noUpdates: "No updates available",
  latest: "You are running the latest available version of Velmorant Wallet.",
  upToDate: "Up to date",
  unableToCheck: "Unable to check for updates",
};

export type UpdateStatusKey = keyof typeof enStatus;
export type UpdateStatusTexts = Record<UpdateStatusKey, string>;

export const updateStatusTable = defineChunkedTable("updateStatus", "update status", enStatus);

/** The status texts of a locale. */
export function updateStatusTextsFor(locale: string): UpdateStatusTexts {
  return chunkedEntry(updateStatusTable, locale);
}
