// Persian texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12 تا 128 نویسه",
    uppercase: "دست‌کم یک حرف بزرگ",
    number: "دست‌کم یک رقم",
    symbol: "دست‌کم یک نویسهٔ ویژه",
    characters: "بدون فاصله، ایموجی یا نویسهٔ نامرئی",
    match: "گذرواژه‌ها یکسان‌اند",
    confirmPassword: "تأیید گذرواژه",
    passwordsDoNotMatch: "گذرواژه‌ها یکسان نیستند",
  },
} as const satisfies LocaleFeatureTexts;
