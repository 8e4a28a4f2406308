// The texts of the payments-in-progress panel and of the recent-approvals panel. Other locales'
// texts come with each locale's chunk; until it has loaded, English.

import { defineChunkedTable } from "../../../i18n/chunked-table";

const progressEn = {
  title: "Payments in progress",
  subtitle: "Track and manage outstanding transactions.",
  subtitleError: "Payment status unavailable - expand to review.",
  outstanding: "{n} outstanding",
  originalPayment: "Original payment",
  paymentReference: "Payment reference",
  awaitingSettlement: "Awaiting settlement verification",
  reviewAndContinue: "Review and continue original payment",
  viewPayment: "View payment",
  showing: "Showing {a}–{b} of {n} payments",
  footer: "Outstanding reservations remain protected. New payments use only your available spendable funds.",
  refresh: "Refresh status",
  noVerifiedOutputs: "No verified spendable Bitcoin outputs are available. Wait for pending transactions to confirm, then retry the funds check.",
} as const;

export type ProgressTextKey = keyof typeof progressEn;
export const progressPanelTable = defineChunkedTable("paymentsInProgress", "payments in progress", progressEn);

const approvalsEn = {
  title: "Recent Bitcoin approvals",
  records: "{n} records",
  record: "{n} record",
  empty: "No recent approvals",
  recipientAmount: "Recipient amount",
  details: "Details",
  hideDetails: "Hide details",
  approvalId: "Approval ID",
  recipient: "Recipient",
  totalDebit: "Total debit",
  serviceFee: "Velmorant service fee",
  networkFee: "Bitcoin network fee",
  change: "Change",
  network: "Network",
  transactionId: "Bitcoin transaction ID",
  copyTransactionId: "Copy transaction ID",
  copied: "Copied",
  copyFailed: "Copy failed. Try again.",
  created: "Created",
  updated: "Updated",
  expires: "Approval expires",
  previous: "Previous",
  next: "Next",
} as const;

export type ApprovalsTextKey = keyof typeof approvalsEn;
export const approvalsPanelTable = defineChunkedTable("recentApprovals", "recent approvals", approvalsEn);
