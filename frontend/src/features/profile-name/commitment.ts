// The salt and the name commitment the service's grant binds: SHA-256 over the tag, the salt and
// the name, one per line, exactly as the native profile-name store computes it.

import { sha256Hex } from "../../lib/sha256-hex";

export const PROFILE_NAME_COMMITMENT_TAG = "VELMORANT-PROFILE-NAME-v1";

/** 32 bytes from the platform's cryptographic source as 64 lowercase hex characters. */
export function newProfileNameSalt(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(32));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

export function profileNameCommitmentText(name: string, salt: string): string {
  return `${PROFILE_NAME_COMMITMENT_TAG}\n${salt}\n${name}`;
}

export function profileNameCommitment(name: string, salt: string): Promise<string> {
  return sha256Hex(profileNameCommitmentText(name, salt));
}
