// German: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "Wallet", avoid: ["Geldbörse", "Brieftasche"] },
  { term: "vault", use: "Tresor", avoid: ["Safe", "Datentresor"] },
  { term: "keyring", use: "Schlüsselbund" },
  { term: "vault password", use: "Tresor-Passwort", avoid: ["Kennwort"] },
  { term: "recovery words", use: "Wiederherstellungsphrase / Wiederherstellungswörter", avoid: ["Seed-Phrase", "Mnemonic"] },
  { term: "BIP39 passphrase", use: "Passphrase" },
  { term: "backup", use: "Backup", avoid: ["Sicherung", "Sicherungsdatei"] },
  { term: "authenticator", use: "Authenticator", avoid: ["Authentifikator"] },
  { term: "backup code", use: "Backup-Code", avoid: ["Notfallcode"] },
  { term: "send", use: "senden" },
  { term: "receive", use: "empfangen" },
  { term: "transfer", use: "Überweisung", avoid: ["Transfer"] },
  { term: "network fee", use: "Netzwerkgebühr", avoid: ["Netzgebühr"] },
  { term: "service fee", use: "Servicegebühr", avoid: ["Dienstgebühr"] },
  { term: "total debit", use: "Gesamtbelastung" },
  { term: "quote", use: "Angebot", avoid: ["Kostenvoranschlag"] },
  { term: "submit", use: "übermitteln", avoid: ["einreichen"] },
  { term: "confirmed", use: "bestätigt" },
  { term: "authorised", use: "autorisiert", avoid: ["genehmigt"] },
  { term: "cancelled", use: "storniert" },
  { term: "reversed", use: "rückgebucht" },
  { term: "pending", use: "ausstehend (a status text is a noun phrase, not an imperative)", avoid: ["Warte"] },
  { term: "security hold", use: "Sicherheitsstopp (the idle lock is gesperrt)", avoid: ["Sicherheitssperre"] },
  { term: "sign", use: "signieren", avoid: ["unterschreiben"] },
  { term: "economy tier", use: "Günstig", avoid: ["Economy"] },
  { term: "express tier", use: "Express", avoid: ["Eilig"] },
  { term: "warranty", use: "Garantie", avoid: ["Gewährleistung"] },
  { term: "address of the reader", use: "Sie", avoid: ["du", "dein", "deine"] },
];
