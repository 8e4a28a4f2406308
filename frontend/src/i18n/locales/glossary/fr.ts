// French: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { AllowedVariants, Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "portefeuille (Velmorant Wallet is the product name)" },
  { term: "vault", use: "coffre", avoid: ["chambre forte"] },
  { term: "vault password", use: "mot de passe du coffre" },
  { term: "recovery words", use: "phrase de récupération / mots de récupération", avoid: ["phrase mnémonique", "phrase de restauration"] },
  { term: "BIP39 passphrase", use: "phrase secrète" },
  { term: "backup", use: "sauvegarde" },
  { term: "authenticator", use: "authentificateur" },
  { term: "backup code", use: "code de secours", avoid: ["code de récupération"] },
  { term: "send", use: "envoyer" },
  { term: "receive", use: "recevoir" },
  { term: "transfer", use: "transfert", avoid: ["virement"] },
  { term: "network fee", use: "frais de réseau" },
  { term: "service fee", use: "frais de service" },
  { term: "total debit", use: "débit total" },
  { term: "quote", use: "devis", avoid: ["cotation"] },
  { term: "submit", use: "soumettre" },
  { term: "confirmed", use: "confirmé" },
  { term: "authorised", use: "autorisé" },
  { term: "cancelled", use: "annulé" },
  { term: "reversed", use: "contrepassé", avoid: ["reversé", "reversée"] },
  { term: "pending", use: "en attente" },
  { term: "security hold", use: "blocage de sécurité", avoid: ["gel de sécurité"] },
  { term: "sign", use: "signer" },
  { term: "economy tier", use: "Économique" },
  { term: "express tier", use: "Express" },
  { term: "address of the reader", use: "vous", avoid: ["tu", "ton", "ta", "tes"] },
];

/** English texts French words in two ways: a payment's status agrees with « paiement », an approval's with « approbation ». */
export const allowedVariants: AllowedVariants = {
  Confirmed: "feminine for an approval (« approbation »)",
  Broadcast: "feminine for an approval (« approbation »)",
  Expired: "feminine for an approval (« approbation »)",
  Rejected: "feminine for an approval (« approbation »)",
  Signed: "feminine for an approval (« approbation »)",
  Created: "feminine for an approval (« approbation »)",
  Updated: "feminine for an approval (« approbation »)",
};
