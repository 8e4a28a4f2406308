// Spanish texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 caracteres",
    uppercase: "Al menos una letra mayúscula",
    number: "Al menos un número",
    symbol: "Al menos un carácter especial",
    characters: "Sin espacios, emojis ni caracteres invisibles",
    match: "Las contraseñas coinciden",
    confirmPassword: "Confirmar contraseña",
    passwordsDoNotMatch: "Las contraseñas no coinciden",
  },
} as const satisfies LocaleFeatureTexts;
