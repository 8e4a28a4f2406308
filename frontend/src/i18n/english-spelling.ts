// How each English locale spells: the United States and Canada write -ize; Canada writes
// "enrolment", the United States "enrollment". A few United States texts keep a fixed wording that
// is quoted elsewhere exactly as written; they are listed so that the list of exceptions stays short
// and visible.

import type { EnglishSpelling } from "./glossary";

const BRITISH_IZE_STEMS = [
  "authoris",
  "initialis",
  "personalis",
  "organis",
  "recognis",
  "customis",
  "synchronis",
  "normalis",
  "finalis",
  "prioritis",
  "minimis",
  "optimis",
  "serialis",
  "categoris",
  "summaris",
  "utilis",
];

export const englishSpelling: Readonly<Record<"en-US" | "en-CA", EnglishSpelling>> = {
  "en-US": {
    avoid: [...BRITISH_IZE_STEMS, "enrolment"],
    fixed: [
      "Personalise your Velmorant experience by selecting your preferred appearance.",
      "Transaction Authorisation",
      "Authorised",
      "Authorise & Sign Transfer",
      "Initialising Wallet",
      "The recipient's Bitcoin payout has not yet been broadcast. Additional wallet authorisation may be required.",
      "Current funds check passed. Total quoted debit: {total} sats including fees. Rechecked before authorisation.",
      "The next step checks spendable Bitcoin UTXOs and all fees before enabling authorisation.",
      "Maximum authorised debit",
      "The completed payment returned invalid authorised debit. Check Activity before retrying.",
      "A security hold has been applied to your wallet. Velmorant payment services are restricted until an authorised release. For assistance, contact Velmorant Support.",
    ],
  },
  "en-CA": { avoid: [...BRITISH_IZE_STEMS, "enrollment"] },
};
