// The few texts of the shell's stand-in screens (data only). They go with the screens that
// replace them. Other locales' texts come with each locale's chunk.

import { chunkedEntry, defineChunkedTable } from "../i18n/chunked-table";

const en = {
  walletSetup: "Wallet setup",
  updates: "Updates",
  analytics: "Analytics",
  notFound: "Page not found",
  notFoundBody: "There is nothing at this address.",
  backToOverview: "Back to overview",
  screenPending: "This screen is not available in this build yet.",
};

export type ShellTextKey = keyof typeof en;

export const shellTable = defineChunkedTable("shell", "shell", en);

/** The shell texts of the locale. */
export function shellTexts(locale: string): Readonly<Record<ShellTextKey, string>> {
  return chunkedEntry(shellTable, locale);
}
