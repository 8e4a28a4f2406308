// Hindi texts of the feature tables that travel with this locale's chunk (data only).

import type { LocaleFeatureTexts } from "../../chunked-table";

export const features = {
  password: {
    length: "12–128 वर्ण",
    uppercase: "कम से कम एक बड़ा अक्षर",
    number: "कम से कम एक अंक",
    symbol: "कम से कम एक विशेष वर्ण",
    characters: "कोई स्पेस, इमोजी या अदृश्य वर्ण नहीं",
    match: "पासवर्ड मेल खाते हैं",
    confirmPassword: "पासवर्ड की पुष्टि करें",
    passwordsDoNotMatch: "पासवर्ड मेल नहीं खाते",
  },
} as const satisfies LocaleFeatureTexts;
