// @ts-check
// Every submission of a payment is counted by the payment's identity, whatever its outcome, so
// tests can assert that a payment was sent exactly once.

/**
 * @param {import("./state.mjs").State} state
 * @param {string} kind
 * @param {unknown} operationId
 */
export function countSubmission(state, kind, operationId) {
  if (typeof operationId !== "string") return;
  const key = `${kind}:${operationId.toLowerCase()}`;
  state.submissions.set(key, (state.submissions.get(key) ?? 0) + 1);
}
