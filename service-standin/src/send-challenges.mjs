// @ts-check
// The challenges the send-authorization previews issued: a send authorization names one, and the
// binding it stood for is taken from there, once.

import { refuse } from "./checks.mjs";
import { challengesOf } from "./send-authorization-routes.mjs";

/** The preview kinds by the kind of the token issued for them. */
const PREVIEW_KINDS = /** @type {Record<string, string>} */ ({ private: "PRIVATE", noncustodial: "NONCUSTODIAL", balance_route: "BALANCE_ROUTE" });

/**
 * The live challenge of this wallet with this id, for a token of `kind`; undefined when unknown.
 * @param {import("./state.mjs").State} state
 * @param {{ challengeId: string, walletId: string, kind: string }} request
 */
export function findChallenge(state, { challengeId, walletId, kind }) {
  const challenge = challengesOf(state).get(challengeId);
  if (challenge === undefined || challenge.walletId !== walletId || challenge.kind !== PREVIEW_KINDS[kind]) return undefined;
  return { challengeId, kind, binding: challenge.binding, bindingHash: challenge.bindingHash, cancelled: challenge.cancelled };
}

/**
 * The challenge, marked used: a second authorization for it, or one after its cancellation, is
 * refused as expired.
 * @param {import("./state.mjs").State} state
 * @param {{ challengeId: string, walletId: string, kind: string }} request
 */
export function takeChallenge(state, request) {
  const challenge = findChallenge(state, request);
  if (challenge === undefined) refuse(404, "SEND_CHALLENGE_NOT_FOUND", "authorization challenge not found");
  if (challenge.cancelled || state.usedChallenges.has(request.challengeId)) refuse(410, "SEND_CHALLENGE_EXPIRED", "authorization challenge is expired");
  state.usedChallenges.add(request.challengeId);
  return challenge;
}
