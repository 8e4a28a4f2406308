// Texts of the wallet list and the import cards that the setup page's own table does not hold:
// the page buttons' names, the access-check label, the rename hint, and the recovery package's
// key notice, download and paste field. Other locales' texts come with each locale's chunk; until
// it has loaded, English.

import { chunkedText, defineChunkedTable } from "../../i18n/chunked-table";

const walletsEn = {
  previousPage: "Previous page",
  nextPage: "Next page",
  checkingAccess: "Checking wallet access…",
  renameHint: "Unlock your wallet and use Settings to change its name.",
  recoveryKeyShownOnce: "Recovery Key — shown only now. Write it down and keep it apart from the package.",
  downloadPackage: "Download Package",
  packageFile: "Select package file",
  packageText: "Recovery Package",
  packagePlaceholder: "Paste the package text, or select the downloaded package file",
} as const;

export type WalletTextKey = keyof typeof walletsEn;

export const walletTextTable = defineChunkedTable("wallets", "wallets", walletsEn);

export function walletText(locale: string, key: WalletTextKey): string {
  return chunkedText(walletTextTable, locale, key);
}
