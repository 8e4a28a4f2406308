// @ts-check
// Authorization challenges: each send-authorization preview answers a binding under a challenge
// id; the send authorization later names that id, and the binding it stood for is taken from here.

import { randomUUID } from "node:crypto";
import { bindingHash } from "./canonical-json.mjs";
import { refuse } from "./checks.mjs";

export const CHALLENGE_LIFETIME_MS = 10 * 60 * 1000;

/**
 * Remembers an answered binding and gives its challenge id.
 * @param {import("./state.mjs").State} state
 * @param {{ walletId: string, kind: string, binding: Record<string, unknown>, now: number }} answer
 */
export function rememberChallenge(state, { walletId, kind, binding, now }) {
  const challengeId = randomUUID();
  state.sendChallenges.set(challengeId, {
    challengeId,
    walletId,
    kind,
    binding,
    bindingHash: bindingHash(binding),
    expiresAt: now + CHALLENGE_LIFETIME_MS,
    used: false,
  });
  return { challengeId, bindingHash: bindingHash(binding) };
}

/**
 * The live, unused challenge of this wallet with this id and kind; marks it used.
 * @param {import("./state.mjs").State} state
 * @param {{ challengeId: string, walletId: string, kind: string, now: number }} request
 */
export function takeChallenge(state, { challengeId, walletId, kind, now }) {
  const challenge = state.sendChallenges.get(challengeId);
  if (challenge === undefined || challenge.walletId !== walletId || challenge.kind !== kind) {
    refuse(404, "SEND_CHALLENGE_NOT_FOUND", "authorization challenge not found");
  }
  if (challenge.used || challenge.expiresAt <= now) refuse(410, "SEND_CHALLENGE_EXPIRED", "authorization challenge is expired");
  challenge.used = true;
  return challenge;
}
