// The binding the service will sign for a direct private transfer must show exactly what was previewed.

export interface PreviewedPrivateTransfer {
  amountSats: string;
  feeBps: number;
  feePolicyVersion: string;
  serviceFeeSats: string;
  totalDeductedSats: string;
}

export interface PrivateIntentTerms {
  recipient: string;
  feeExemptionRevision?: string;
  feeExempt?: boolean;
}

const asText = (value: unknown): string | undefined =>
  typeof value === "string" || typeof value === "number" || typeof value === "bigint" ? String(value) : undefined;

export function privateBindingMatches(
  binding: Readonly<Record<string, unknown>>,
  preview: PreviewedPrivateTransfer,
  intent: PrivateIntentTerms,
): boolean {
  return (
    asText(binding.recipient) === intent.recipient &&
    asText(binding.amountSats) === preview.amountSats &&
    binding.feeBps !== null &&
    binding.feeBps !== "" &&
    Number(binding.feeBps) === preview.feeBps &&
    asText(binding.policyVersion) === preview.feePolicyVersion &&
    asText(binding.serviceFeeSats) === preview.serviceFeeSats &&
    asText(binding.totalDebitSats) === preview.totalDeductedSats &&
    // An intent without the exemption pair matches a binding that names none (absent or null).
    asText(binding.feeExemptionRevision) === intent.feeExemptionRevision &&
    (binding.feeExempt ?? undefined) === intent.feeExempt
  );
}
