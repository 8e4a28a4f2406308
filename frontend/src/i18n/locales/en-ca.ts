// English (Canada): the English tables with this locale's own entries over them.

import { englishCopy, type LocaleTables } from "../tables";

const copy = englishCopy();

export const tables: LocaleTables = {
  ...copy,
  general: { ...copy.general, configure: "Configure your wallet.", currency: "Preferred currency" },
  settings: { ...copy.settings, appearanceDescription: "Customize the interface theme for this wallet." },
};
