// Russian: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "кошелёк", avoid: ["бумажник"] },
  { term: "vault", use: "хранилище", avoid: ["сейф"] },
  { term: "keyring", use: "связка ключей" },
  { term: "vault password", use: "пароль хранилища" },
  { term: "recovery words", use: "фраза восстановления / слова восстановления", avoid: ["мнемоническая фраза", "сид-фраза"] },
  { term: "BIP39 passphrase", use: "парольная фраза" },
  { term: "backup", use: "резервная копия", avoid: ["бэкап"] },
  { term: "authenticator", use: "аутентификатор" },
  { term: "backup code", use: "резервный код" },
  { term: "send", use: "отправить" },
  { term: "receive", use: "получить" },
  { term: "transfer", use: "перевод", avoid: ["трансфер"] },
  { term: "network fee", use: "комиссия сети" },
  { term: "service fee", use: "сервисная комиссия" },
  { term: "quote", use: "котировка" },
  { term: "confirmed", use: "подтверждено" },
  { term: "authorised", use: "разрешено", avoid: ["авторизовать", "авторизация", "авторизации", "авторизацией", "авторизуйте", "авторизуете", "авторизовано"] },
  { term: "cancelled", use: "отменено" },
  { term: "reversed", use: "сторнировано", avoid: ["возвращено"] },
  { term: "pending", use: "в ожидании", avoid: ["подтверждения биткоин"] },
  { term: "the wallet service", use: "сервис кошелька", avoid: ["служба кошелька"] },
  { term: "security hold", use: "защитное ограничение (the idle lock is заблокирован)", avoid: ["блокировка безопасности", "блокировку безопасности", "защитная блокировка", "защитную блокировку"] },
  { term: "first person", use: "neutral wording (no gendered past tense)", avoid: ["я сохранил", "я надёжно сохранил", "я записал", "я подтвердил", "я прочитал", "я понял"] },
  { term: "address of the reader", use: "вы", avoid: ["ты", "твой", "твои"] },
  { term: "Bitcoin and its unit", use: "биткоин, сатоши", avoid: ["сеть Bitcoin", "сети Bitcoin", "sats"] },
];
