// Turkish texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 karakter",
    uppercase: "En az bir büyük harf",
    number: "En az bir rakam",
    symbol: "En az bir özel karakter",
    characters: "Boşluk, emoji veya görünmez karakter yok",
    match: "Parolalar eşleşiyor",
    confirmPassword: "Parolayı Onayla",
    passwordsDoNotMatch: "Parolalar eşleşmiyor",
  },
} as const satisfies LocaleFeatureTexts;
