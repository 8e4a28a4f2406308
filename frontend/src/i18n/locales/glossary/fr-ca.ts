// Canadian French: the French glossary, with the words Canadian usage chooses otherwise (a price
// offer is a "soumission", so what a user sends in is "transmis", never "soumis").

import { variantGlossary, type Glossary } from "../../glossary";
import { glossary as french } from "./fr";

export const glossary: Glossary = variantGlossary(french, [
  { term: "quote", use: "soumission", avoid: ["devis", "cotation"] },
  { term: "submit", use: "transmettre", avoid: ["soumis", "soumise", "soumises", "soumettre", "soumettez"] },
  // France's borrowings and words a Quebec reader takes for foreign (OQLF usage).
  { term: "e-mail", use: "courriel", avoid: ["e-mail", "e-mails", "email", "emails", "mail", "mails"] },
  { term: "emoji", use: "émoji", avoid: ["emoji", "emojis"] },
  { term: "weekend", use: "fin de semaine", avoid: ["week-end", "week-ends"] },
  { term: "chat", use: "clavardage", avoid: ["tchat", "chat"] },
  { term: "support (help for the user)", use: "soutien / service à la clientèle", avoid: ["assistance", "service client"] },
  { term: "mobile phone", use: "cellulaire", avoid: ["téléphone portable", "numéro de portable"] },
  { term: "scan (a code)", use: "balayer", avoid: ["scanner", "scannez", "scanné", "scannage"] },
]);
export { allowedVariants } from "./fr";
