// Polish texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 znaków",
    uppercase: "Co najmniej jedna wielka litera",
    number: "Co najmniej jedna cyfra",
    symbol: "Co najmniej jeden znak specjalny",
    characters: "Bez spacji, emoji i niewidocznych znaków",
    match: "Hasła są zgodne",
    confirmPassword: "Potwierdź hasło",
    passwordsDoNotMatch: "Hasła nie są zgodne",
  },
} as const satisfies LocaleFeatureTexts;
