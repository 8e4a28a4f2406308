// French (Canada) texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";
import { features as french } from "./fr";

/** The French texts with Canadian usage where it differs. */
export const features: LocaleFeatureTexts = {
  ...french,
};
