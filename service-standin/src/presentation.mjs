// @ts-check
// Whether a payment still belongs on the send screen: until it completes, and for payments that
// leave the service (on-chain), no longer than three hours after their creation.

export const EXTERNAL_SEND_WINDOW_MS = 3 * 60 * 60 * 1000;
const EXTERNAL = ["MAINNET_TO_MAINNET", "PRIVATE_TO_MAINNET", "MIXED_TO_MAINNET"];

/**
 * @param {{ walletId: string, kind: string, operationId: string, state: string, direction: string,
 *   createdAt: number, completed: boolean }} payment
 * @param {number} now
 */
export function presentationRecord(payment, now) {
  const external = EXTERNAL.includes(payment.direction);
  const aged = external && now - payment.createdAt >= EXTERNAL_SEND_WINDOW_MS;
  return {
    version: 1,
    walletId: payment.walletId,
    kind: payment.kind,
    operationId: payment.operationId,
    state: payment.state,
    direction: payment.direction,
    financialStateChanged: false,
    statusCheckIntervalSeconds: 120,
    createdAt: new Date(payment.createdAt).toISOString(),
    serverNow: new Date(now).toISOString(),
    external,
    completed: payment.completed,
    showOnSend: !payment.completed && !aged,
    externalSendDeadline: external ? new Date(payment.createdAt + EXTERNAL_SEND_WINDOW_MS).toISOString() : null,
    reason: payment.completed ? "VERIFIED_COMPLETION" : aged ? "EXTERNAL_THREE_HOURS" : "PENDING",
  };
}
