// What the restore card says when the native side refuses to stage a restore: the core's text for
// a wallet id already in the vault ("portable backup already exists locally", also when the
// wallet's key sits in another or a locked keyring) becomes, in the user's language, that the
// wallet is already on this device and where to open it; anything else reads as a setup failure.

import type { SetupKey } from "../../../i18n/setup-text-en";
import type { SetupTextParams } from "../../../i18n/setup-text";
import { failureText } from "../failure-text";
import { setupFailureText } from "../vault-failure";

/** The core's text for a wallet id that is already stored. */
export const ALREADY_STORED = "portable backup already exists locally";

type SetupLookup = (key: SetupKey, params?: SetupTextParams) => string;

export function isAlreadyStored(reason: unknown): boolean {
  return failureText(reason).trim().toLowerCase() === ALREADY_STORED;
}

export function restoreRefusalText(setup: SetupLookup, reason: unknown): string {
  if (isAlreadyStored(reason)) return setup("walletAlreadyOnDevice", { open: setup("openExistingWallet") });
  return setupFailureText(setup, reason);
}
