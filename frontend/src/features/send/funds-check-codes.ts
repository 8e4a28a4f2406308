// The English text of each service code a funds and fees check can end with.

export const FUNDS_CHECK_CODE_TEXT: Readonly<Record<string, string>> = Object.freeze({
  SEND_INSUFFICIENT_FUNDS:
    "Insufficient spendable funds to cover this payment and all applicable fees. Reduce the amount or add funds before sending.",
  SEND_NETWORK_FEE_CHANGED: "The Bitcoin network fee changed. Retry the funds and fees check before authorizing.",
  SEND_NETWORK_CHANGED: "The Bitcoin network changed. Retry the funds and fees check.",
  SEND_QUOTE_CHANGED: "The payment amount, route or fee changed. Retry the funds and fees check.",
  SEND_RESERVE_UNAVAILABLE: "Bitcoin backing cannot currently prepare this amount and its change. Retry later or contact support.",
  SEND_DESCRIPTOR_UNAVAILABLE: "Bitcoin preparation is not configured. Contact support before sending.",
  SEND_CHANGE_UNAVAILABLE: "Bitcoin change preparation is unavailable. Retry later or contact support.",
  SEND_PREPARATION_UNAVAILABLE: "The unsigned Bitcoin transaction could not be checked. Retry later or contact support.",
  SEND_PREPARATION_BUSY: "Bitcoin preparation is busy. Retry the funds and fees check.",
  SEND_FUNDS_UNAVAILABLE: "The Private account is busy or unavailable. Retry the funds and fees check.",
  SEND_VALIDATION_UNAVAILABLE: "The Bitcoin destination could not be verified. Check the address and retry.",
  SEND_DEVICE_UNAVAILABLE:
    "The registered device could not be verified. Authenticate this wallet again before checking funds and fees.",
  SESSION_INVALID: "Authenticate this wallet again before checking funds and fees.",
  SESSION_REQUIRED: "Authenticate this wallet again before checking funds and fees.",
  TOTP_REQUIRED: "Authenticator verification is required. Authenticate this wallet again before checking funds and fees.",
  MFA_REQUIRED: "Authenticator verification is required. Authenticate this wallet again before checking funds and fees.",
  WALLET_FROZEN: "This wallet is frozen. Contact support before sending.",
  WALLET_UNAVAILABLE: "This wallet is unavailable for sending. Authenticate again or contact support.",
  UK_REGION_BLOCKED: "This software does not work in this region.",
  REGION_UNAVAILABLE: "Velmorant is not available in your region.",
  REGION_UNVERIFIED: "Your region could not be verified. Retry later.",
  INVALID_BITCOIN_DESTINATION: "Bitcoin address is not valid for the selected network. Check the address and try again.",
  BITCOIN_DESTINATION_VALIDATION_UNAVAILABLE: "The Bitcoin destination could not be verified. Retry later.",
  INVALID_VELMORANT_RECIPIENT: "Internal Velmorant address is not valid. Check the address and try again.",
  VELMORANT_RECIPIENT_UNAVAILABLE: "The Velmorant recipient could not be verified. Retry later.",
});
