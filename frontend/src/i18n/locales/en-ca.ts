// English (Canada): the English tables as Canada spells them, with this locale's own entries over them.

import { canadianTable } from "../canadian-spelling";
import { englishCopy, type LocaleTables } from "../tables";

const copy = canadianTable(englishCopy());

export const tables: LocaleTables = {
  ...copy,
  general: {
    ...copy.general,
    configure: "Configure your wallet.",
    currency: "Preferred currency",
    nativeBoundary: "Wallet creation, recovery, unlocking, and signing are unavailable in browser preview. Use the Velmorant desktop application.",
  },
  settings: { ...copy.settings, appearanceDescription: "Customize the interface theme for this wallet.", preferredCurrency: "Preferred currency" },
  transaction: { ...copy.transaction, txWatchOnlyMonitor: "Watch-only monitor" },
};
