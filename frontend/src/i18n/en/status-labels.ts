// English status labels. They take precedence over the transaction table for these keys.

export const statusLabelsEn = {
  txStatusCompleted: "Completed",
  txStatusConfirmed: "Confirmed",
  txStatusSecured: "Secured",
  txStatusFrozen: "Frozen",
  txStatusQueued: "Queued",
  txStatusPending: "Pending",
  txStatusReversed: "Reversed",
  txStatusFailed: "Failed",
  txStatusBroadcast: "Broadcast",
  txStatusExpired: "Expired",
  txStatusConflicted: "Conflicted",
  txStatusProcessing: "Processing",
  txStatusRejected: "Rejected",
  txStatusCancelled: "Cancelled",
  txStatusNotSent: "Not sent",
  txStatusAuthorised: "Authorised",
  txStatusAwaitingSignature: "Awaiting signature",
  txStatusSigned: "Signed",
  txStatusAwaitingBitcoinConfirmation: "Awaiting Bitcoin confirmation",
} as const satisfies Record<string, string>;
