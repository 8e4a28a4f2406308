// Arabic: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { AllowedVariants, Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "المحفظة" },
  { term: "vault", use: "الخزنة", avoid: ["الخزينة"] },
  { term: "keyring", use: "سلسلة مفاتيح", avoid: ["حلقة مفاتيح", "حلقات المفاتيح"] },
  { term: "vault password", use: "كلمة مرور الخزنة" },
  { term: "recovery words", use: "عبارة الاسترداد / كلمات الاسترداد" },
  { term: "BIP39 passphrase", use: "عبارة المرور" },
  { term: "backup", use: "النسخة الاحتياطية" },
  { term: "authenticator", use: "المصادِق (its app: تطبيق المصادِق)", avoid: ["تطبيق المصادقة"] },
  { term: "backup code", use: "رمز احتياطي" },
  { term: "send", use: "إرسال" },
  { term: "receive", use: "استلام" },
  { term: "network fee", use: "رسوم الشبكة" },
  { term: "service fee", use: "رسوم الخدمة" },
  { term: "quote", use: "عرض السعر" },
  { term: "confirmed", use: "مؤكدة" },
  { term: "authorised", use: "مفوَّضة (the verb تفويض)", avoid: ["مُصرّح"] },
  { term: "cancelled", use: "ملغاة" },
  { term: "reversed", use: "تم عكسها", avoid: ["معكوسة"] },
  { term: "pending", use: "قيد الانتظار (apart from the security hold, تعليق أمني)", avoid: ["معلّقة", "المعلّقة"] },
  { term: "security hold", use: "تعليق أمني" },
  { term: "Bitcoin", use: "بيتكوين (Bitcoin in product names)", avoid: ["بتكوين"] },
  { term: "authorise", use: "تفويض / مفوَّض", avoid: ["تصريح", "مصرّح", "مصرح"] },
  { term: "broadcast", use: "بث / مبثوثة", avoid: ["إذاعة", "مُذاعة", "تُذع"] },
  { term: "the unit", use: "ساتوشي", avoid: ["sats"] },
  { term: "Velmorant (masculine)", use: "يخزّن Velmorant", avoid: ["تخزّن Velmorant", "تستطيع Velmorant", "تطلب منك Velmorant"] },
];

/** English texts Arabic words in two ways: a count's noun follows Arabic number agreement in the plural table, which a fixed panel text cannot. */
export const allowedVariants: AllowedVariants = {
  "{n} record": "number agreement: the plural table says سجل واحد",
  "{n} records": "number agreement: سجلات for three to ten, سجل from eleven",
};
