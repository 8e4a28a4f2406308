// Italian texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 caratteri",
    uppercase: "Almeno una lettera maiuscola",
    number: "Almeno un numero",
    symbol: "Almeno un carattere speciale",
    characters: "Nessuno spazio, emoji o carattere invisibile",
    match: "Le password coincidono",
    confirmPassword: "Conferma password",
    passwordsDoNotMatch: "Le password non coincidono",
  },
} as const satisfies LocaleFeatureTexts;
