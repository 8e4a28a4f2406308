// @ts-check
// A private transfer's intent as the page sends it (camelCase members) and the canonical text the
// wallet's transaction key signs: 17 lines, or 19 with the fee-exemption pair, no final line feed.

const POSITIVE = /^[1-9][0-9]*$/;
const NON_NEGATIVE = /^(?:0|[1-9][0-9]*)$/;

/**
 * A text with no control character (U+0000-U+001F, U+007F): each canonical line holds one value,
 * so a line feed in a member could make two intents one text.
 * @param {unknown} v
 */
export const textWithoutControls = (v) => typeof v === "string" && !/[\u0000-\u001f\u007f]/.test(v);
const str = textWithoutControls;
/** @param {unknown} v @param {number} max */
const uint = (v, max) => Number.isSafeInteger(v) && /** @type {number} */ (v) >= 0 && /** @type {number} */ (v) <= max;
/** @param {string} v */
const bytes = (v) => Buffer.byteLength(v, "utf8");

/**
 * The canonical text of an intent, or null when a member breaks the wallet's rules.
 * @param {Record<string, unknown>} intent
 * @returns {string | null}
 */
export function intentCanonicalText(intent) {
  const i = intent;
  const hasRevision = i.feeExemptionRevision !== undefined && i.feeExemptionRevision !== null;
  const hasExempt = i.feeExempt !== undefined && i.feeExempt !== null;
  const ok =
    i.protocolVersion === 1 &&
    i.network === "velmorant-test" &&
    str(i.senderWalletId) &&
    str(i.recipient) &&
    uint(i.feeBps, 10_000) &&
    str(i.tierId) && bytes(/** @type {string} */ (i.tierId)) >= 1 && bytes(/** @type {string} */ (i.tierId)) <= 120 &&
    uint(i.completionDelaySeconds, 2_592_000) &&
    str(i.timingText) && bytes(/** @type {string} */ (i.timingText)) >= 1 && bytes(/** @type {string} */ (i.timingText)) <= 120 &&
    typeof i.internalFeeEnabled === "boolean" &&
    str(i.feePolicyVersion) && POSITIVE.test(/** @type {string} */ (i.feePolicyVersion)) &&
    str(i.amountSats) && POSITIVE.test(/** @type {string} */ (i.amountSats)) &&
    str(i.serviceFeeSats) && NON_NEGATIVE.test(/** @type {string} */ (i.serviceFeeSats)) &&
    str(i.feeRateGbpMinorPerBtc) && POSITIVE.test(/** @type {string} */ (i.feeRateGbpMinorPerBtc)) &&
    hasRevision === hasExempt &&
    (!hasRevision || (str(i.feeExemptionRevision) && POSITIVE.test(/** @type {string} */ (i.feeExemptionRevision)) && typeof i.feeExempt === "boolean")) &&
    str(i.paymentIntentId) && str(i.nonce) && str(i.issuedAt) && str(i.expiresAt);
  if (!ok) return null;
  const lines = [
    `protocol=${i.protocolVersion}`,
    `network=${i.network}`,
    `sender=${i.senderWalletId}`,
    `recipient=${i.recipient}`,
    `amount_sats=${i.amountSats}`,
    `fee_bps=${i.feeBps}`,
    ...(hasRevision ? [`fee_exemption_revision=${i.feeExemptionRevision}`, `fee_exempt=${i.feeExempt}`] : []),
    `service_fee_sats=${i.serviceFeeSats}`,
    `fee_rate_gbp_minor_per_btc=${i.feeRateGbpMinorPerBtc}`,
    `tier_id=${i.tierId}`,
    `completion_delay_seconds=${i.completionDelaySeconds}`,
    `timing_text=${i.timingText}`,
    `internal_fee_enabled=${i.internalFeeEnabled}`,
    `fee_policy_version=${i.feePolicyVersion}`,
    `payment_intent=${i.paymentIntentId}`,
    `nonce=${i.nonce}`,
    `issued_at=${i.issuedAt}`,
    `expires_at=${i.expiresAt}`,
  ];
  return lines.join("\n");
}
