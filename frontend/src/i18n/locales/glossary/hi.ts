// Hindi: the words the translations use for the ideas that matter, and the alternatives
// that must not appear in this locale's texts.

import type { Glossary } from "../../glossary";

export const glossary: Glossary = [
  { term: "wallet", use: "वॉलेट", avoid: ["बटुआ"] },
  { term: "vault", use: "वॉल्ट", avoid: ["तिजोरी"] },
  { term: "keyring", use: "कीरिंग" },
  { term: "vault password", use: "वॉल्ट पासवर्ड" },
  { term: "recovery words", use: "रिकवरी वाक्यांश / रिकवरी शब्द", avoid: ["पुनर्प्राप्ति"] },
  { term: "BIP39 passphrase", use: "पासफ़्रेज़" },
  { term: "backup", use: "बैकअप" },
  { term: "authenticator", use: "ऑथेंटिकेटर" },
  { term: "backup code", use: "बैकअप कोड" },
  { term: "send", use: "भेजें" },
  { term: "receive", use: "प्राप्त करें" },
  { term: "transfer", use: "ट्रांसफ़र" },
  { term: "network fee", use: "नेटवर्क शुल्क" },
  { term: "service fee", use: "सेवा शुल्क" },
  { term: "deposit", use: "जमा (incoming funds only)" },
  { term: "submit", use: "सबमिट", avoid: ["जमा हुआ", "जमा करना", "जमा नहीं हुआ", "जमा न करें", "जमा करें", "जमा किया"] },
  { term: "confirmed", use: "पुष्ट" },
  { term: "authorised", use: "अधिकृत" },
  { term: "cancelled", use: "रद्द" },
  { term: "reversed", use: "उलटा गया" },
  { term: "pending", use: "लंबित" },
  { term: "fee allowance (an extra amount that may be charged)", use: "अतिरिक्त अधिकतम सीमा", avoid: ["छूट"] },
  { term: "security hold", use: "सुरक्षा रोक" },
  { term: "address of the reader", use: "आप", avoid: ["तुम", "तुम्हारा", "तुम्हें"] },
  { term: "sign (a payment)", use: "हस्ताक्षर करना", avoid: ["साइन", "साइनिंग", "साइनर"] },
  { term: "change (back to the wallet)", use: "शेष वापसी", avoid: ["चेंज"] },
  { term: "Bitcoin (the network, an address)", use: "बिटकॉइन", avoid: ["Bitcoin नेटवर्क", "Bitcoin पता", "Bitcoin पते"] },
];
