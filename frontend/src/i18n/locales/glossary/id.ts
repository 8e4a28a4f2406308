// Indonesian: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "dompet" },
  { term: "vault", use: "brankas" },
  { term: "keyring", use: "gantungan kunci" },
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
  { term: "submit (a payment)", use: "ajukan / diajukan / pengajuan", avoid: ["pengiriman gagal", "Transfer dikirim", "telah dikirim", "tidak dikirim", "kirim ulang", "kirim pembayaran yang sama"] },
  { term: "delivery (to the recipient)", use: "penyerahan", avoid: ["pengiriman pokok", "pengiriman Private", "pengiriman ke penerima"] },
  { term: "reserve (funds set aside)", use: "reservasi / alokasi / dana jaminan (cadangan is the backup)", avoid: ["dicadangkan", "cadangan biaya", "cadangan tambahan", "cadangan Private"] },
];
