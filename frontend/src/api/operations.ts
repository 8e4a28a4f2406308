// The other operations of the service client: the page calls none of them, but each exists as a
// typed request function, generated from one table of name, method and path.

import { customFetch } from "./custom-fetch";
import { withQuery } from "./read-operation";

type Method = "GET" | "POST" | "PUT" | "DELETE";

const OPERATION_TABLE = [
  // customer side
  ["healthCheck", "GET", "/api/healthz"],
  ["getRegionAccess", "GET", "/api/region/access"],
  ["getLiveWalletAnnouncement", "GET", "/api/wallet/announcement"],
  ["getPublishedFeePolicy", "GET", "/api/fee-policy"],
  ["previewTransfer", "POST", "/api/transfers/preview"],
  ["createTransfer", "POST", "/api/transfers"],
  ["getTransferOperationStatus", "GET", "/api/transfers/{id}/status"],
  ["registerPublicIdentity", "POST", "/api/auth/register"],
  ["issueAuthChallenge", "POST", "/api/auth/challenge"],
  ["authenticateDevice", "POST", "/api/auth/authenticate"],
  ["enrollDevice", "POST", "/api/auth/device/enroll"],
  ["revokeDevice", "POST", "/api/auth/device/revoke"],
  ["revokeSession", "POST", "/api/auth/session/revoke"],
  ["getCustomerTotpStatus", "GET", "/api/auth/totp/status"],
  ["enrollCustomerTotp", "POST", "/api/auth/totp/enroll"],
  ["verifyCustomerTotp", "POST", "/api/auth/totp/verify"],
  ["rotateCustomerTotp", "POST", "/api/auth/totp/rotate"],
  ["disableCustomerTotp", "POST", "/api/auth/totp/disable"],
  ["regenerateCustomerTotpBackupCodes", "POST", "/api/auth/totp/backup/regenerate"],
  ["consumeCustomerTotpBackupCode", "POST", "/api/auth/totp/backup"],
  ["listRecoveryPackages", "GET", "/api/auth/recovery-packages"],
  ["uploadRecoveryPackage", "POST", "/api/auth/recovery-packages"],
  ["fetchRecoveryPackage", "GET", "/api/auth/recovery-packages/{id}"],
  ["deleteRecoveryPackage", "DELETE", "/api/auth/recovery-packages/{id}"],
  ["registerBitcoinPublicAccount", "POST", "/api/bitcoin/noncustodial/account"],
  ["prepareBitcoinApproval", "POST", "/api/bitcoin/noncustodial/prepare"],
  ["submitBitcoinApproval", "POST", "/api/bitcoin/noncustodial/submit"],
  ["listBitcoinApprovals", "GET", "/api/bitcoin/noncustodial/approvals"],
  ["getBitcoinApprovalStatus", "GET", "/api/bitcoin/noncustodial/approvals/{id}"],
  ["cancelBitcoinApproval", "POST", "/api/bitcoin/noncustodial/approvals/{id}/cancel"],
  ["issueBitcoinSendAuthorization", "POST", "/api/bitcoin/send-authorization"],
  ["previewBitcoinSendAuthorization", "POST", "/api/bitcoin/send-authorization/preview"],
  ["cancelBitcoinSendAuthorization", "POST", "/api/bitcoin/send-authorization/{id}/cancel"],
  ["createBitcoinReceiveAddress", "POST", "/api/bitcoin/receive/address"],
  ["scanBitcoinDeposits", "GET", "/api/bitcoin/deposits"],
  ["listBitcoinWithdrawals", "GET", "/api/bitcoin/withdrawals"],
  ["createBitcoinWithdrawal", "POST", "/api/bitcoin/withdrawals"],
  ["quoteBitcoinWithdrawal", "POST", "/api/bitcoin/withdrawals/quote"],
  // administration
  ["bootstrapAdminEnrollment", "POST", "/api/admin/v1/bootstrap"],
  ["issueAdminChallenge", "POST", "/api/admin/v1/challenge"],
  ["authenticateAdminDevice", "POST", "/api/admin/v1/authenticate"],
  ["refreshAdminSession", "POST", "/api/admin/v1/refresh"],
  ["logoutAdmin", "POST", "/api/admin/v1/logout"],
  ["getAdminSession", "GET", "/api/admin/v1/session"],
  ["revokeAdminDevice", "POST", "/api/admin/v1/devices/{id}/revoke"],
  ["issueAdminStepUpChallenge", "POST", "/api/admin/v1/step-up/challenge"],
  ["completeAdminStepUp", "POST", "/api/admin/v1/step-up/complete"],
  ["getAdminOverview", "GET", "/api/admin/v1/overview"],
  ["getAdminSystemHealth", "GET", "/api/admin/v1/system/health"],
  ["getAdminBitcoinStatus", "GET", "/api/admin/v1/bitcoin/status"],
  ["getAdminPolicy", "GET", "/api/admin/v1/policy"],
  ["updateAdminPolicy", "PUT", "/api/admin/v1/policy"],
  ["getAdminUkAccess", "GET", "/api/admin/v1/uk-access"],
  ["updateAdminUkAccess", "PUT", "/api/admin/v1/uk-access"],
  ["getAdminHmrcReserve", "GET", "/api/admin/v1/hmrc-reserve"],
  ["updateAdminHmrcReserve", "PUT", "/api/admin/v1/hmrc-reserve"],
  ["createAdminHmrcReserveOverride", "POST", "/api/admin/v1/hmrc-reserve/overrides"],
  ["listAdminWallets", "GET", "/api/admin/v1/wallets"],
  ["freezeAdminWallet", "POST", "/api/admin/v1/wallets/{id}/freeze"],
  ["createAdminWalletUnfreezeChallenge", "POST", "/api/admin/v1/wallets/{id}/unfreeze/challenge"],
  ["completeAdminWalletUnfreeze", "POST", "/api/admin/v1/wallets/{id}/unfreeze"],
  ["placeAdminWalletHold", "POST", "/api/admin/v1/wallets/{id}/hold"],
  ["releaseAdminWalletHold", "DELETE", "/api/admin/v1/wallets/{id}/hold"],
  ["listAdminTransactions", "GET", "/api/admin/v1/transactions"],
  ["listAdminSecurityEvents", "GET", "/api/admin/v1/security-events"],
  ["listAdminAudit", "GET", "/api/admin/v1/audit"],
  ["getAdminAnnouncement", "GET", "/api/admin/v1/announcement"],
  ["saveAdminAnnouncement", "PUT", "/api/admin/v1/announcement"],
  ["publishAdminAnnouncement", "POST", "/api/admin/v1/announcement/publish"],
  ["removeAdminAnnouncement", "DELETE", "/api/admin/v1/announcement"],
  ["listAdminCompanyWallets", "GET", "/api/admin/v1/company-wallets"],
  ["createAdminCompanyWallet", "POST", "/api/admin/v1/company-wallets"],
  ["getAdminCompanyWallet", "GET", "/api/admin/v1/company-wallets/{id}"],
  ["activateAdminCompanyWallet", "POST", "/api/admin/v1/company-wallets/{id}/activate"],
  ["deactivateAdminCompanyWallet", "POST", "/api/admin/v1/company-wallets/{id}/deactivate"],
  ["switchAdminPrimaryCompanyWallet", "POST", "/api/admin/v1/company-wallets/{id}/primary"],
  ["transferAdminCompanyWalletFunds", "POST", "/api/admin/v1/company-wallets/{id}/transfer"],
  ["withdrawAdminCompanyWallet", "POST", "/api/admin/v1/company-wallets/{id}/withdraw"],
  ["createAdminCompanyFeeWalletInternalPayout", "POST", "/api/admin/v1/company-wallets/fee/internal-payout"],
  // staff records and payroll
  ["listHrEmployees", "GET", "/api/admin/v1/hr/employees"],
  ["createHrEmployee", "POST", "/api/admin/v1/hr/employees"],
  ["getHrEmployee", "GET", "/api/admin/v1/hr/employees/{id}"],
  ["updateHrEmployee", "PUT", "/api/admin/v1/hr/employees/{id}"],
  ["deleteHrEmployee", "DELETE", "/api/admin/v1/hr/employees/{id}"],
  ["revealHrEmployeeSensitiveData", "POST", "/api/admin/v1/hr/employees/{id}/reveal"],
  ["getHrEmployeeHistory", "GET", "/api/admin/v1/hr/employees/{id}/history"],
  ["createEmployeePayConfiguration", "POST", "/api/admin/v1/hr/employees/{id}/pay-configurations"],
  ["getEmployeePayslipPeriod", "GET", "/api/admin/v1/hr/employees/{id}/payslips/{period}"],
  ["listEmployeeBtcDestinations", "GET", "/api/admin/v1/hr/employees/{id}/btc-destinations"],
  ["createEmployeeBtcDestination", "POST", "/api/admin/v1/hr/employees/{id}/btc-destinations"],
  ["revealEmployeeBtcDestination", "POST", "/api/admin/v1/hr/btc-destinations/{id}/reveal"],
  ["activateEmployeeBtcDestination", "POST", "/api/admin/v1/hr/btc-destinations/{id}/activate"],
  ["deactivateEmployeeBtcDestination", "POST", "/api/admin/v1/hr/btc-destinations/{id}/deactivate"],
  ["listHrAuditEvents", "GET", "/api/admin/v1/hr/audit"],
  ["getHrAuditEvent", "GET", "/api/admin/v1/hr/audit/{id}"],
  ["exportHrAuditEvents", "GET", "/api/admin/v1/hr/audit/export"],
  ["getPayrollDashboard", "GET", "/api/admin/v1/payroll/dashboard"],
  ["createPayrollRuleSet", "POST", "/api/admin/v1/payroll/rule-sets"],
  ["listPayrollRuns", "GET", "/api/admin/v1/payroll/runs"],
  ["createPayrollRun", "POST", "/api/admin/v1/payroll/runs"],
  ["getPayrollRun", "GET", "/api/admin/v1/payroll/runs/{id}"],
  ["setPayrollRunEmployeeInput", "PUT", "/api/admin/v1/payroll/runs/{id}/employees/{employeeId}"],
  ["calculatePayrollRun", "POST", "/api/admin/v1/payroll/runs/{id}/calculate"],
  ["createPayrollCorrectionRun", "POST", "/api/admin/v1/payroll/runs/{id}/corrections"],
  ["addPayrollCorrectionDelta", "POST", "/api/admin/v1/payroll/runs/{id}/deltas"],
  ["reviewPayrollRun", "POST", "/api/admin/v1/payroll/runs/{id}/review"],
  ["approvePayrollRun", "POST", "/api/admin/v1/payroll/runs/{id}/approve"],
  ["authorisePayrollRunPayment", "POST", "/api/admin/v1/payroll/runs/{id}/authorise-payment"],
  ["markPayrollRunPaid", "POST", "/api/admin/v1/payroll/runs/{id}/paid"],
  ["reconcilePayrollRun", "POST", "/api/admin/v1/payroll/runs/{id}/reconcile"],
  ["lockPayrollRun", "POST", "/api/admin/v1/payroll/runs/{id}/lock"],
  ["generatePayrollEvidence", "POST", "/api/admin/v1/payroll/runs/{id}/evidence"],
  ["downloadPayrollArtifact", "GET", "/api/admin/v1/payroll/artifacts/{id}"],
  ["getPayrollItemPayslip", "GET", "/api/admin/v1/payroll/items/{id}/payslip"],
  ["downloadPayrollItemPayslip", "GET", "/api/admin/v1/payroll/items/{id}/payslip/download"],
  ["createPayrollItemBtcWithdrawal", "POST", "/api/admin/v1/payroll/items/{id}/btc-withdrawal"],
  ["recordPayrollItemPayment", "POST", "/api/admin/v1/payroll/items/{id}/payment"],
  ["settlePayrollItemBitcoinPayment", "POST", "/api/admin/v1/payroll/items/{id}/settle"],
] as const satisfies ReadonlyArray<readonly [string, Method, string]>;

type Row = (typeof OPERATION_TABLE)[number];
export type OperationName = Row[0];

/** The path parameters a path template names, as an object type. */
type PathParams<P extends string> = P extends `${string}{${infer Name}}${infer Rest}`
  ? { [K in Name | keyof PathParams<Rest>]: string }
  : {};

type OperationArgs<R extends Row> = (keyof PathParams<R[2]> extends never ? { path?: never } : { path: PathParams<R[2]> }) & {
  query?: Record<string, unknown>;
  body?: R[1] extends "GET" ? never : unknown;
};

export type OperationFunction<R extends Row> = (args?: OperationArgs<R>, request?: RequestInit) => Promise<unknown>;

export type Operations = { [R in Row as R[0]]: OperationFunction<R> };

/** The URL of an operation: path parameters URI-component encoded, then the query. */
export function operationUrl(template: string, path: Record<string, string> = {}, query?: Record<string, unknown>): string {
  const filled = template.replace(/\{([A-Za-z]+)\}/g, (_, name: string) => {
    const value = path[name];
    if (value === undefined) throw new TypeError(`Missing path parameter "${name}" for ${template}`);
    return encodeURIComponent(value);
  });
  return withQuery(filled, query);
}

function makeOperation([, method, template]: Row): OperationFunction<Row> {
  return (args, request) => {
    const init: RequestInit = { ...request, method };
    if (args?.body !== undefined) init.body = JSON.stringify(args.body);
    return customFetch<unknown>(operationUrl(template, args?.path as Record<string, string> | undefined, args?.query), init);
  };
}

export const operations: Operations = Object.freeze(
  Object.fromEntries(OPERATION_TABLE.map((row) => [row[0], makeOperation(row)])),
) as Operations;

/** Method and path template of each operation, by name. */
export const operationRoutes: Readonly<Record<OperationName, { method: Method; path: string }>> = Object.freeze(
  Object.fromEntries(OPERATION_TABLE.map(([name, method, path]) => [name, { method, path }])),
) as Record<OperationName, { method: Method; path: string }>;
