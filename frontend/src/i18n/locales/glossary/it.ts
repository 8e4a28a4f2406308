// Italian: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { AllowedVariants, Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "wallet", avoid: ["portafoglio"] },
  { term: "vault", use: "cassaforte", avoid: ["caveau", "forziere"] },
  { term: "keyring", use: "portachiavi" },
  { term: "vault password", use: "password della cassaforte" },
  { term: "recovery words", use: "frase di recupero / parole di recupero", avoid: ["frase mnemonica", "frase di ripristino", "pacchetti di ripristino"] },
  { term: "BIP39 passphrase", use: "passphrase" },
  { term: "backup", use: "backup" },
  { term: "authenticator", use: "autenticatore" },
  { term: "backup code", use: "codice di backup" },
  { term: "send", use: "inviare" },
  { term: "receive", use: "ricevere" },
  { term: "transfer", use: "trasferimento", avoid: ["bonifico"] },
  { term: "network fee", use: "commissione di rete" },
  { term: "service fee", use: "commissione di servizio" },
  { term: "total debit", use: "addebito totale" },
  { term: "quote", use: "quotazione", avoid: ["preventivo"] },
  { term: "confirmed", use: "confermata" },
  { term: "authorised", use: "autorizzata" },
  { term: "cancelled", use: "annullata" },
  { term: "reversed", use: "stornata" },
  { term: "pending", use: "in attesa (apart from the security hold, sospensione)", avoid: ["in sospeso"] },
  { term: "watch-only", use: "sola osservazione", avoid: ["Wallet in sola lettura", "wallet è in sola lettura"] },
  { term: "security hold", use: "sospensione di sicurezza (the idle lock is bloccato)", avoid: ["blocco di sicurezza"] },
  { term: "sign", use: "firmare" },
  { term: "economy tier", use: "Economico", avoid: ["Economy"] },
  { term: "express tier", use: "Express", avoid: ["Espresso"] },
  { term: "address of the reader", use: "tu", avoid: ["Lei"] },
];

/** English texts Italian words in two ways: "Next" agrees with the noun it stands beside (pagina successiva, record successivo). */
export const allowedVariants: AllowedVariants = {
  Next: "gender agreement with the page or item it leads to",
};
