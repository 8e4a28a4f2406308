// French texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12 à 128 caractères",
    uppercase: "Au moins une lettre majuscule",
    number: "Au moins un chiffre",
    symbol: "Au moins un caractère spécial",
    characters: "Aucun espace, emoji ni caractère invisible",
    match: "Les mots de passe correspondent",
    confirmPassword: "Confirmer le mot de passe",
    passwordsDoNotMatch: "Les mots de passe ne correspondent pas",
  },
} as const satisfies LocaleFeatureTexts;
