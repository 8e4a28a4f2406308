// The texts of the payments-in-progress panel and of the recent-approvals panel, one row per
// locale; a locale without its own row reads English.

import { assertRecordTable, type FeatureTable } from "../../../i18n";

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
export const progressPanelTextTable: FeatureTable<Readonly<Record<ProgressTextKey, string>>> = { "en-US": progressEn };
assertRecordTable({ label: "payments in progress", locales: progressPanelTextTable });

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
export const approvalsPanelTextTable: FeatureTable<Readonly<Record<ApprovalsTextKey, string>>> = { "en-US": approvalsEn };
assertRecordTable({ label: "recent approvals", locales: approvalsPanelTextTable });
