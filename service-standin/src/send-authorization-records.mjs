// @ts-check
// The send authorizations the service issued, by id: cancelled on request until they are used.

/**
 * Cancels an issued send authorization of the wallet by its id; false when there is none.
 * @param {import("./state.mjs").State} state
 * @param {string} walletId
 * @param {string} authorizationId
 */
export function cancelAuthorization(state, walletId, authorizationId) {
  const record = state.sendAuthorizations.get(authorizationId);
  if (record === undefined || record.walletId !== walletId) return false;
  if (record.state === "ISSUED") record.state = "CANCELLED";
  return true;
}
