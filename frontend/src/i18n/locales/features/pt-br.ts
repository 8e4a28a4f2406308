// Portuguese (Brazil) texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 caracteres",
    uppercase: "Pelo menos uma letra maiúscula",
    number: "Pelo menos um número",
    symbol: "Pelo menos um caractere especial",
    characters: "Sem espaços, emojis ou caracteres invisíveis",
    match: "As senhas coincidem",
    confirmPassword: "Confirmar senha",
    passwordsDoNotMatch: "As senhas não coincidem",
  },
} as const satisfies LocaleFeatureTexts;
