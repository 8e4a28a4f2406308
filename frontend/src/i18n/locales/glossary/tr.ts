// Turkish: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "cüzdan" },
  { term: "vault", use: "kasa" },
  { term: "keyring", use: "anahtarlık" },
  { term: "vault password", use: "kasa parolası" },
  { term: "recovery words", use: "kurtarma ifadesi / kurtarma kelimeleri" },
  { term: "BIP39 passphrase", use: "parola ifadesi" },
  { term: "backup", use: "yedek" },
  { term: "authenticator", use: "doğrulayıcı" },
  { term: "backup code", use: "yedek kod" },
  { term: "send", use: "gönder" },
  { term: "receive", use: "al" },
  { term: "network fee", use: "ağ ücreti" },
  { term: "service fee", use: "hizmet ücreti" },
  { term: "debit", use: "kesinti", avoid: ["borç"] },
  { term: "quote", use: "teklif" },
  { term: "confirmed", use: "onaylandı" },
  { term: "authorised", use: "yetkilendirildi" },
  { term: "cancelled", use: "iptal edildi" },
  { term: "reversed", use: "ters kayıt yapıldı", avoid: ["iade edildi"] },
  { term: "pending", use: "beklemede" },
  { term: "activity log", use: "etkinlik kaydı", avoid: ["etkinlik günlüğü", "etkinlik günlüğüne"] },
  { term: "maximum", use: "en yüksek", avoid: ["MAKS"] },
  { term: "security hold", use: "güvenlik blokesi", avoid: ["güvenlik askısı", "güvenlik bekletmesi"] },
  { term: "address of the reader", use: "siz (labels may use the bare verb)", avoid: ["senin", "sana", "seni"] },
];
