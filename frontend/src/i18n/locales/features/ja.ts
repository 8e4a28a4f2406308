// Japanese texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12〜128文字",
    uppercase: "大文字を1文字以上",
    number: "数字を1文字以上",
    symbol: "特殊文字を1文字以上",
    characters: "スペース、絵文字、不可視文字を含まない",
    match: "パスワードが一致しています",
    confirmPassword: "パスワードの確認",
    passwordsDoNotMatch: "パスワードが一致しません",
  },
} as const satisfies LocaleFeatureTexts;
