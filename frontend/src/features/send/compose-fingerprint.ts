// The identity of one set of compose inputs: a funds check or notice belongs to exactly one.

export type TransferType = "private" | "bitcoin";
export type ExternalFundingSource = "private-first" | "mainnet-only";

export interface ComposeInputs {
  walletId: string;
  type: TransferType;
  recipient: string;
  amount: string;
  tierId: string | undefined;
  policyVersion: string | number | undefined;
  externalFundingSource: ExternalFundingSource;
}

export function composeFingerprint(inputs: ComposeInputs): string {
  return JSON.stringify({
    walletId: inputs.walletId,
    type: inputs.type,
    recipient: inputs.recipient.trim(),
    amount: inputs.amount,
    tierId: inputs.tierId,
    policyVersion: inputs.policyVersion,
    externalFundingSource: inputs.externalFundingSource,
  });
}
