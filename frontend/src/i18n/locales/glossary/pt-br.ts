// Brazilian Portuguese: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { AllowedVariants, Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "carteira" },
  { term: "vault", use: "cofre" },
  { term: "keyring", use: "chaveiro" },
  { term: "vault password", use: "senha do cofre" },
  { term: "recovery words", use: "frase de recuperação / palavras de recuperação", avoid: ["frase-semente"] },
  { term: "BIP39 passphrase", use: "frase secreta" },
  { term: "backup", use: "backup", avoid: ["cópia de segurança"] },
  { term: "authenticator", use: "autenticador" },
  { term: "backup code", use: "código de backup" },
  { term: "send", use: "enviar" },
  { term: "receive", use: "receber" },
  { term: "transfer", use: "transferência" },
  { term: "network fee", use: "taxa de rede" },
  { term: "service fee", use: "taxa de serviço" },
  { term: "total debit", use: "débito total" },
  { term: "quote", use: "cotação", avoid: ["orçamento"] },
  { term: "file", use: "arquivo", avoid: ["ficheiro"] },
  { term: "screen", use: "tela", avoid: ["ecrã"] },
  { term: "confirmed", use: "confirmada" },
  { term: "authorised", use: "autorizada" },
  { term: "cancelled", use: "cancelada" },
  { term: "reversed", use: "estornada" },
  { term: "pending", use: "pendente" },
  { term: "security hold", use: "suspensão de segurança (the idle lock is bloqueada)", avoid: ["retenção de segurança", "bloqueio de segurança"] },
  { term: "address of the reader", use: "você", avoid: ["tu", "vós"] },
  { term: "Velmorant (the program)", use: "o Velmorant", avoid: ["a Velmorant", "da Velmorant", "na Velmorant", "pela Velmorant"] },
];

/** English texts Brazilian Portuguese words in two ways: "Next" agrees with the noun it leads to (próxima página, próximo registro). */
export const allowedVariants: AllowedVariants = {
  Next: "gender agreement with the page or item it leads to",
};
