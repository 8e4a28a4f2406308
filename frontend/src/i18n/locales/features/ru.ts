// Russian texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 символов",
    uppercase: "Хотя бы одна заглавная буква",
    number: "Хотя бы одна цифра",
    symbol: "Хотя бы один специальный символ",
    characters: "Без пробелов, эмодзи и невидимых символов",
    match: "Пароли совпадают",
    confirmPassword: "Подтвердите пароль",
    passwordsDoNotMatch: "Пароли не совпадают",
  },
} as const satisfies LocaleFeatureTexts;
