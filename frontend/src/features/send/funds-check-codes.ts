// The text of each service code a funds and fees check can end with, by the code: the key of its
// text in the funds-check table, or in the send table for the two recipient checks the form shares.

import { fundsCheckTable, type FundsCheckTextKey } from "./funds-check-texts";
import { sendTable, type SendTextKey } from "./send-texts";

export type FundsCheckCodeText = { readonly funds: FundsCheckTextKey } | { readonly send: SendTextKey };

export const FUNDS_CHECK_CODE_KEYS: Readonly<Record<string, FundsCheckCodeText>> = Object.freeze({
  SEND_INSUFFICIENT_FUNDS: { funds: "insufficientFunds" },
  SEND_NETWORK_FEE_CHANGED: { funds: "networkFeeChanged" },
  SEND_NETWORK_CHANGED: { funds: "networkChanged" },
  SEND_QUOTE_CHANGED: { funds: "quoteChanged" },
  SEND_RESERVE_UNAVAILABLE: { funds: "reserveUnavailable" },
  SEND_DESCRIPTOR_UNAVAILABLE: { funds: "descriptorUnavailable" },
  SEND_CHANGE_UNAVAILABLE: { funds: "changeUnavailable" },
  SEND_PREPARATION_UNAVAILABLE: { funds: "preparationUnavailable" },
  SEND_PREPARATION_BUSY: { funds: "preparationBusy" },
  SEND_FUNDS_UNAVAILABLE: { funds: "fundsUnavailable" },
  SEND_VALIDATION_UNAVAILABLE: { funds: "validationUnavailable" },
  SEND_DEVICE_UNAVAILABLE: { funds: "deviceUnavailable" },
  SESSION_INVALID: { funds: "authenticateAgain" },
  SESSION_REQUIRED: { funds: "authenticateAgain" },
  TOTP_REQUIRED: { funds: "authenticatorRequired" },
  MFA_REQUIRED: { funds: "authenticatorRequired" },
  WALLET_FROZEN: { funds: "walletFrozen" },
  WALLET_UNAVAILABLE: { funds: "walletUnavailable" },
  UK_REGION_BLOCKED: { funds: "regionBlocked" },
  REGION_UNAVAILABLE: { funds: "regionUnavailable" },
  REGION_UNVERIFIED: { funds: "regionUnverified" },
  INVALID_BITCOIN_DESTINATION: { send: "invalidBitcoinRecipient" },
  BITCOIN_DESTINATION_VALIDATION_UNAVAILABLE: { funds: "destinationUnverified" },
  INVALID_VELMORANT_RECIPIENT: { send: "invalidPrivateRecipient" },
  VELMORANT_RECIPIENT_UNAVAILABLE: { funds: "recipientUnverified" },
});

/** The English text of each code. */
export const FUNDS_CHECK_CODE_TEXT: Readonly<Record<string, string>> = Object.freeze(
  Object.fromEntries(
    Object.entries(FUNDS_CHECK_CODE_KEYS).map(([code, key]) => [code, "funds" in key ? fundsCheckTable.english[key.funds] : sendTable.english[key.send]]),
  ),
);
