// English payment-progress texts (`paymentProgressText`).

export const paymentProgressEn = {
  privateSubmitted: "Velmorant Private transfer submitted",
  bitcoinSubmitted: "Bitcoin transfer submitted",
  fundingPreparing: "Bitcoin transfer funding in progress",
  payoutPreparing: "Bitcoin transfer being prepared",
  fundingConfirmed: "Funding confirmed",
  finalPayout: "Awaiting final Bitcoin payout",
  fundingFee: "Bitcoin funding network fee",
  payoutFee: "Bitcoin payout network fee",
  fundingAllowance: "Additional funding network fee allowance",
  fundingId: "Bitcoin funding transaction ID",
  payoutId: "Bitcoin recipient transaction ID",
  review: "Review and continue original payment",
  refresh: "Refresh this payment's status",
  checking: "Checking original payment…",
  privatePending: "Bitcoin funding has been submitted. The Private recipient has not yet received the transfer.",
  privateProgress: "Bitcoin funding is progressing through Private delivery. Completion is not yet verified.",
  payoutBroadcast: "The external Bitcoin payout was broadcast. The recipient's transaction is not yet confirmed.",
  payoutPending:
    "The recipient's Bitcoin payout has not yet been broadcast. Additional wallet authorisation may be required.",
  submittedNotice:
    "Submission is acknowledged, but recipient delivery has not yet been verified. Bitcoin funding and final recipient payout are different transactions when both are involved.",
  reservedNotice:
    "The original operation and its funds remain reserved. After the server verifies the commitment, only remaining spendable funds may be used for a separate payment. Do not resubmit the original payment. A completed receipt appears only after verified delivery.",
  unavailable: "Payment status unavailable",
  frozen: "Wallet frozen",
  notFound: "Payment not found",
  fundingConfirming: "Awaiting Bitcoin funding confirmations",
} as const satisfies Record<string, string>;
