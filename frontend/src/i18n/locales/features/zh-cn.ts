// Simplified Chinese texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 个字符",
    uppercase: "至少一个大写字母",
    number: "至少一个数字",
    symbol: "至少一个特殊字符",
    characters: "不含空格、表情符号或不可见字符",
    match: "密码一致",
    confirmPassword: "确认密码",
    passwordsDoNotMatch: "密码不一致",
  },
} as const satisfies LocaleFeatureTexts;
