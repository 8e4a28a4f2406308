// Arabic texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "من 12 إلى 128 حرفًا",
    uppercase: "حرف كبير واحد على الأقل",
    number: "رقم واحد على الأقل",
    symbol: "رمز خاص واحد على الأقل",
    characters: "بدون مسافات أو رموز تعبيرية أو أحرف غير مرئية",
    match: "كلمتا المرور متطابقتان",
    confirmPassword: "تأكيد كلمة المرور",
    passwordsDoNotMatch: "كلمتا المرور غير متطابقتين",
  },
} as const satisfies LocaleFeatureTexts;
