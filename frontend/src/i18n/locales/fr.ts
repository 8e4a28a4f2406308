// French texts. Until translated, a copy of the English tables.

import { englishCopy, type LocaleTables } from "../tables";

export const tables: LocaleTables = englishCopy();
