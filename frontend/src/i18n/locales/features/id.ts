// Indonesian texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 karakter",
    uppercase: "Minimal satu huruf besar",
    number: "Minimal satu angka",
    symbol: "Minimal satu karakter khusus",
    characters: "Tanpa spasi, emoji, atau karakter tak terlihat",
    match: "Kata sandi cocok",
    confirmPassword: "Konfirmasi Kata Sandi",
    passwordsDoNotMatch: "Kata sandi tidak cocok",
  },
} as const satisfies LocaleFeatureTexts;
