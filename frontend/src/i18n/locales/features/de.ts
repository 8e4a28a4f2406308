// German texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 Zeichen",
    uppercase: "Mindestens ein Großbuchstabe",
    number: "Mindestens eine Ziffer",
    symbol: "Mindestens ein Sonderzeichen",
    characters: "Keine Leerzeichen, Emojis oder unsichtbaren Zeichen",
    match: "Passwörter stimmen überein",
    confirmPassword: "Passwort bestätigen",
    passwordsDoNotMatch: "Passwörter stimmen nicht überein",
  },
} as const satisfies LocaleFeatureTexts;
