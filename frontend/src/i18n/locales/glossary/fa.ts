// Persian: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "کیف پول" },
  { term: "vault", use: "گاوصندوق" },
  { term: "keyring", use: "دسته‌کلید" },
  { term: "vault password", use: "گذرواژهٔ گاوصندوق" },
  { term: "recovery words", use: "عبارت بازیابی / واژه‌های بازیابی", avoid: ["کلمهٔ بازیابی", "کلمات بازیابی", "کلمه‌ای"] },
  { term: "BIP39 passphrase", use: "عبارت عبور" },
  { term: "backup", use: "پشتیبان" },
  { term: "authenticator", use: "احرازگر", avoid: ["برنامهٔ احراز هویت", "برنامه احراز هویت"] },
  { term: "backup code", use: "کد پشتیبان" },
  { term: "send", use: "ارسال" },
  { term: "receive", use: "دریافت" },
  { term: "network fee", use: "کارمزد شبکه" },
  { term: "service fee", use: "کارمزد خدمات" },
  { term: "quote", use: "پیشنهاد قیمت" },
  { term: "confirmed", use: "تأییدشده" },
  { term: "authorised", use: "مجازشده" },
  { term: "cancelled", use: "لغوشده" },
  { term: "reversed", use: "برگشت‌خورده" },
  { term: "pending", use: "در انتظار" },
  { term: "security hold", use: "توقف امنیتی", avoid: ["توقیف"] },
  { term: "address of the reader", use: "شما", avoid: ["اکنون قفل کن\"", "نشان بده"] },
  { term: "in progress (a payment)", use: "در جریان", avoid: ["معوق"] },
  { term: "reservation (of a payment's funds)", use: "رزرو", avoid: ["ذخیره‌های پرداخت"] },
  { term: "server", use: "سرور", avoid: ["کارساز"] },
  { term: "loading", use: "در حال بارگیری", avoid: ["در حال بارگذاری"] },
  // ثبت is a payment handed to the service (and a record kept); never sending (ارسال) nor enrolment.
  { term: "submit (a payment)", use: "ثبت", avoid: ["دوباره ارسال نکنید"] },
  { term: "enrolment (authenticator)", use: "فعال‌سازی", avoid: ["ثبت احرازگر", "ثبت را", "دوبارهٔ ثبت", "فعال‌سازی احراز هویت"] },
];
