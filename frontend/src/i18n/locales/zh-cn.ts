// Simplified Chinese texts. Until translated, a copy of the English tables; the settings table also holds
// its own word for saving.

import { englishCopy, type LocaleTables } from "../tables";

const copy = englishCopy();

export const tables: LocaleTables = { ...copy, settings: { ...copy.settings, save: "Save" } };
