// Dutch texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 tekens",
    uppercase: "Minstens één hoofdletter",
    number: "Minstens één cijfer",
    symbol: "Minstens één speciaal teken",
    characters: "Geen spaties, emoji's of onzichtbare tekens",
    match: "Wachtwoorden komen overeen",
    confirmPassword: "Wachtwoord bevestigen",
    passwordsDoNotMatch: "Wachtwoorden komen niet overeen",
  },
} as const satisfies LocaleFeatureTexts;
