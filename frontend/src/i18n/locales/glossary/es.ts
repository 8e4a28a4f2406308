// Spanish: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "billetera", avoid: ["monedero", "cartera digital"] },
  { term: "vault", use: "bóveda", avoid: ["caja fuerte"] },
  { term: "keyring", use: "llavero" },
  { term: "vault password", use: "contraseña de la bóveda" },
  { term: "recovery words", use: "frase de recuperación / palabras de recuperación", avoid: ["frase semilla"] },
  { term: "BIP39 passphrase", use: "frase de contraseña" },
  { term: "backup", use: "copia de seguridad", avoid: ["respaldo de seguridad"] },
  { term: "authenticator", use: "autenticador" },
  { term: "backup code", use: "código de respaldo" },
  { term: "send", use: "enviar" },
  { term: "receive", use: "recibir" },
  { term: "transfer", use: "transferencia" },
  { term: "network fee", use: "comisión de red" },
  { term: "service fee", use: "comisión de servicio" },
  { term: "amount", use: "monto", avoid: ["importe", "importes"] },
  { term: "computer", use: "computadora / equipo", avoid: ["ordenador"] },
  { term: "enter (a value)", use: "ingresar", avoid: ["introduce", "introduzca", "introducir", "introdujiste"] },
  { term: "expire", use: "vencer (vencida, venció)", avoid: ["caducada", "caducó", "caduca", "caducidad"] },
  { term: "manage", use: "administrar", avoid: ["gestionar", "gestiona", "gestión"] },
  { term: "press", use: "presionar", avoid: ["pulsa", "pulse", "pulsar"] },
  { term: "quote", use: "cotización" },
  { term: "confirmed", use: "confirmada" },
  { term: "authorised", use: "autorizada" },
  { term: "cancelled", use: "cancelada" },
  { term: "reversed", use: "revertida" },
  { term: "pending", use: "pendiente" },
  { term: "security hold", use: "retención de seguridad" },
  { term: "address of the reader", use: "tú", avoid: ["usted", "ustedes", "inténtelo", "compruebe", "gestione", "seleccione", "pruebe", "personalice", "prefiera", "revísela"] },
];
