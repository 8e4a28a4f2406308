// Indonesian: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "dompet" },
  { term: "vault", use: "brankas" },
  { term: "vault password", use: "kata sandi brankas" },
  { term: "recovery words", use: "frasa pemulihan / kata pemulihan" },
  { term: "BIP39 passphrase", use: "frasa sandi" },
  { term: "backup", use: "cadangan" },
  { term: "authenticator", use: "autentikator" },
  { term: "backup code", use: "kode cadangan" },
  { term: "send", use: "kirim" },
  { term: "receive", use: "terima" },
  { term: "network fee", use: "biaya jaringan" },
  { term: "service fee", use: "biaya layanan" },
  { term: "quote", use: "penawaran" },
  { term: "confirmed", use: "terkonfirmasi" },
  { term: "authorised", use: "diotorisasi" },
  { term: "cancelled", use: "dibatalkan" },
  { term: "reversed", use: "dibalikkan" },
  { term: "pending", use: "tertunda" },
  { term: "security hold", use: "penahanan keamanan" },
  { term: "address of the reader", use: "Anda", avoid: ["kamu", "kau"] },
  { term: "private key", use: "kunci privat", avoid: ["kunci pribadi"] },
  { term: "submission (of a payment)", use: "pengajuan", avoid: ["pengiriman gagal"] },
];
