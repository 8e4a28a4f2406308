// Polish: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { AllowedVariants, Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "portfel" },
  { term: "vault", use: "sejf", avoid: ["skarbiec"] },
  { term: "keyring", use: "pęk kluczy" },
  { term: "vault password", use: "hasło sejfu" },
  { term: "password", use: "hasło (only the vault and backup passwords)" },
  { term: "recovery words", use: "fraza odzyskiwania / słowa odzyskiwania" },
  { term: "BIP39 passphrase", use: "fraza dodatkowa", avoid: ["hasło BIP-39", "hasła BIP-39", "Inne hasło"] },
  { term: "backup", use: "kopia zapasowa" },
  { term: "authenticator", use: "aplikacja uwierzytelniająca" },
  { term: "backup code", use: "kod zapasowy" },
  { term: "send", use: "wyślij" },
  { term: "receive", use: "odbierz" },
  { term: "network fee", use: "opłata sieciowa" },
  { term: "service fee", use: "opłata serwisowa" },
  { term: "quote", use: "wycena" },
  { term: "confirmed", use: "potwierdzona" },
  { term: "authorised", use: "autoryzowana" },
  { term: "cancelled", use: "anulowana" },
  { term: "reversed", use: "cofnięta" },
  { term: "pending", use: "oczekująca" },
  { term: "status (a header)", use: "Status", avoid: ["Stan:"] },
  { term: "security hold", use: "wstrzymanie bezpieczeństwa (the idle lock is zablokowany)", avoid: ["blokada bezpieczeństwa", "blokadę bezpieczeństwa", "blokady bezpieczeństwa"] },
  { term: "submit (a payment)", use: "zlecić / zlecenie (przesłać is the upload, wysłać the send)", avoid: ["Przelew przesłany", "został przesłany", "zostało przesłane", "Przesłanie", "Przesłane", "przesyłaj ponownie", "wysyłaj ponownie"] },
  { term: "the unit", use: "satoshi", avoid: ["sats"] },
  { term: "first person", use: "neutral wording (no gendered past tense)", avoid: ["zapisałem", "zapisałam", "potwierdziłem", "potwierdziłam", "przeczytałem", "przeczytałam"] },
];

/** English texts Polish words in two ways, each for a grammatical reason the English does not show. */
export const allowedVariants: AllowedVariants = {
  Previous: "gender agreement with the page or item it leads to",
  Next: "gender agreement with the page or item it leads to",
  Confirmed: "neuter for an approval (zatwierdzenie), feminine for a transfer (transakcja)",
  Broadcast: "neuter for an approval (zatwierdzenie), feminine for a transfer (transakcja)",
  Expired: "neuter for an approval (zatwierdzenie), feminine for a transfer (transakcja)",
  Rejected: "neuter for an approval (zatwierdzenie), feminine for a transfer (transakcja)",
  Signed: "neuter for an approval (zatwierdzenie), feminine for a transfer (transakcja)",
  "{n} record": "the plural table declines the noun by count; the panel's fixed text reads Wpisy: {n}",
  "{n} records": "the plural table declines the noun by count; the panel's fixed text reads Wpisy: {n}",
};
