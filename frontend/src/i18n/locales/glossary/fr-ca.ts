// Canadian French: the French glossary, with the words Canadian usage chooses otherwise (a price
// offer is a "soumission", so what a user sends in is "transmis", never "soumis").

import { variantGlossary, type Glossary } from "../../glossary";
import { glossary as french } from "./fr";

export const glossary: Glossary = variantGlossary(french, [
  { term: "quote", use: "soumission", avoid: ["devis", "cotation"] },
  { term: "submit", use: "transmettre", avoid: ["soumis", "soumise", "soumises", "soumettre", "soumettez"] },
  // France's borrowings and words a Quebec reader takes for foreign (OQLF usage).
  { term: "e-mail / emoji", use: "courriel / émoji", avoid: ["e-mail", "e-mails", "email", "emails", "mail", "mails", "emoji", "emojis"] },
  { term: "weekend / chat", use: "fin de semaine / clavardage", avoid: ["week-end", "week-ends", "tchat", "chat"] },
  { term: "support (help for the user)", use: "soutien / service à la clientèle", avoid: ["assistance", "service client"] },
  { term: "scan (a code) / mobile phone", use: "balayer / cellulaire", avoid: ["scanner", "scannez", "scanné", "scannage", "téléphone portable", "numéro de portable"] },
]);
export { allowedVariants } from "./fr";
