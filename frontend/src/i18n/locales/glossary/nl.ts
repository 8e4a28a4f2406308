// Dutch: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "wallet", avoid: ["portemonnee", "beurs"] },
  { term: "vault", use: "kluis" },
  { term: "keyring", use: "sleutelbos (the agreement still says sleutelhanger until its next revision)" },
  { term: "vault password", use: "kluiswachtwoord" },
  { term: "recovery words", use: "herstelzin / herstelwoorden" },
  { term: "BIP39 passphrase", use: "wachtwoordzin" },
  { term: "backup", use: "back-up" },
  { term: "authenticator", use: "authenticator" },
  { term: "backup code", use: "back-upcode" },
  { term: "send", use: "versturen" },
  { term: "receive", use: "ontvangen" },
  { term: "network fee", use: "netwerkkosten" },
  { term: "service fee", use: "servicekosten" },
  { term: "quote", use: "offerte" },
  { term: "confirmed", use: "bevestigd" },
  { term: "authorised", use: "geautoriseerd" },
  { term: "cancelled", use: "geannuleerd" },
  { term: "reversed", use: "teruggeboekt" },
  { term: "pending", use: "in behandeling", avoid: ["in afwachting op"] },
  { term: "activity log", use: "activiteitenlog", avoid: ["activiteitenlogboek"] },
  { term: "verify", use: "verifiëren (controleren is to check or review)", avoid: ["niet gecontroleerd", "worden gecontroleerd", "heeft gecontroleerd", "controlevoortgang", "toegangscontrole", "Extra controle", "Controle met authenticator"] },
  { term: "security hold", use: "beveiligingsblokkade" },
  { term: "economy tier", use: "Voordelig", avoid: ["Economy"] },
  { term: "express tier", use: "Spoed", avoid: ["Express"] },
  { term: "address of the reader", use: "je / jouw", avoid: ["u", "uw"] },
];
