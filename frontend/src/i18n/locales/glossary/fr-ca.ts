// Canadian French: the French glossary, with the words Canadian usage chooses otherwise (a price
// offer is a "soumission", so what a user sends in is "transmis", never "soumis").

import { variantGlossary, type Glossary } from "../../glossary";
import { glossary as french } from "./fr";

export const glossary: Glossary = variantGlossary(french, [
  { term: "quote", use: "soumission", avoid: ["devis", "cotation"] },
  { term: "submit", use: "transmettre", avoid: ["soumis", "soumise", "soumises", "soumettre", "soumettez"] },
]);
export { allowedVariants } from "./fr";
