// Korean texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128자",
    uppercase: "대문자 1개 이상",
    number: "숫자 1개 이상",
    symbol: "특수 문자 1개 이상",
    characters: "공백, 이모지, 보이지 않는 문자 없음",
    match: "비밀번호가 일치합니다",
    confirmPassword: "비밀번호 확인",
    passwordsDoNotMatch: "비밀번호가 일치하지 않습니다",
  },
} as const satisfies LocaleFeatureTexts;
