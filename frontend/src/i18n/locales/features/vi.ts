// Vietnamese texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 ký tự",
    uppercase: "Ít nhất một chữ in hoa",
    number: "Ít nhất một chữ số",
    symbol: "Ít nhất một ký tự đặc biệt",
    characters: "Không có khoảng trắng, biểu tượng cảm xúc hoặc ký tự ẩn",
    match: "Mật khẩu khớp",
    confirmPassword: "Xác nhận mật khẩu",
    passwordsDoNotMatch: "Mật khẩu không khớp",
  },
} as const satisfies LocaleFeatureTexts;
