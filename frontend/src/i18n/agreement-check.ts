// The agreement against the interface: in each language the agreement is offered in, it keeps to
// that locale's glossary (words and the voice it addresses the reader in), and every status or
// button it names is quoted exactly as the interface shows it in that language.

import { glossaryProblems, type Glossary, type LocatedText } from "./glossary";

/**
 * The interface texts the agreement names, by where they live in the locale's tables: the funding
 * sources that choose a payment's route, what a hold, a frozen wallet and a frozen payment look
 * like, the transfer statuses, and where local wallets are removed.
 */
export const AGREEMENT_QUOTED_TEXTS = [
  "send fundingPrivateFirst",
  "send fundingMainnetOnly",
  "security hold holdTitle",
  "access authTitle",
  "paymentProgress frozen",
  "statusLabels txStatusFrozen",
  "statusLabels txStatusCancelled",
  "statusLabels txStatusReversed",
  "setup page manageWallet",
] as const;

/** The parts of one agreement language the checks read. */
export interface AgreementText {
  readonly id: string;
  readonly text: string;
  readonly title: string;
  readonly readToEnd: string;
  readonly accept: string;
  readonly decline: string;
}

const OPENING = `["„«「“‘]`;
const CLOSING = `["“»」”’]`;

function quoted(text: string, label: string): boolean {
  const escaped = label.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return new RegExp(`${OPENING}[\\s\\u00a0\\u202f]?${escaped}[\\s\\u00a0\\u202f]?${CLOSING}`, "u").test(text);
}

/** Every place where one agreement language leaves its locale's glossary or misquotes the interface. */
export function agreementProblems(
  agreement: AgreementText,
  glossary: Glossary | undefined,
  interfaceTexts: Iterable<LocatedText>,
): string[] {
  const problems: string[] = [];
  if (glossary !== undefined) {
    const texts: LocatedText[] = [
      ["agreement text", agreement.text],
      ["agreement title", agreement.title],
      ["agreement readToEnd", agreement.readToEnd],
    ];
    problems.push(...glossaryProblems(agreement.id, glossary, texts));
  }
  const labels = new Map(interfaceTexts);
  for (const place of AGREEMENT_QUOTED_TEXTS) {
    const label = labels.get(place);
    if (label === undefined) problems.push(`agreement (${agreement.id}): the interface has no text at ${place}`);
    else if (!quoted(agreement.text, label)) problems.push(`agreement (${agreement.id}): does not quote ${place} "${label}"`);
  }
  for (const [name, label] of [["accept", agreement.accept], ["decline", agreement.decline]] as const) {
    if (!agreement.text.includes(label)) problems.push(`agreement (${agreement.id}): never names its ${name} button "${label}"`);
  }
  return problems;
}
