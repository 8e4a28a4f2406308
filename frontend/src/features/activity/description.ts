// An activity event's description read as labelled parts: transaction ids, recipient, fees,
// total debit and confirmations, separated by middle dots.

export type DescriptionLabel = "recipient" | "minerFee" | "serviceFee" | "totalDebit" | "networkFee" | "confirmations";

export interface DescriptionValue {
  label?: DescriptionLabel;
  value: string;
}

export type ParsedDescription =
  | { kind: "plain"; text: string }
  | { kind: "parts"; transactionIds: string[]; values: DescriptionValue[] };

const SEPARATOR = /(?<=\s)·(?=\s)/;
const TXID = /^TXID\s+([0-9a-f]{64})$/i;
const LABELLED = /^(recipient|miner fee|service fee|total debit|network fee)(?::\s*|\s+)(\S[\s\S]*)$/i;
const CONFIRMATIONS = /^(\d+)\s+confirmation(?:s|\(s\))?$/i;

const LABELS: Readonly<Record<string, DescriptionLabel>> = {
  recipient: "recipient",
  "miner fee": "minerFee",
  "service fee": "serviceFee",
  "total debit": "totalDebit",
  "network fee": "networkFee",
};

export function parseDescription(description: string): ParsedDescription {
  const transactionIds: string[] = [];
  const values: DescriptionValue[] = [];
  let labelled = false;
  for (const raw of description.split(SEPARATOR)) {
    const part = raw.trim();
    if (part === "") continue;
    const txid = TXID.exec(part);
    if (txid !== null) {
      transactionIds.push(txid[1]!);
      labelled = true;
      continue;
    }
    const named = LABELLED.exec(part);
    if (named !== null) {
      values.push({ label: LABELS[named[1]!.toLowerCase().replace(/\s+/g, " ")]!, value: named[2]!.trim() });
      labelled = true;
      continue;
    }
    const confirmations = CONFIRMATIONS.exec(part);
    if (confirmations !== null) {
      values.push({ label: "confirmations", value: confirmations[1]! });
      labelled = true;
      continue;
    }
    values.push({ value: part });
  }
  return labelled ? { kind: "parts", transactionIds, values } : { kind: "plain", text: description };
}
