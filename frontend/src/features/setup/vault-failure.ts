// Native failures that concern the whole vault file or the system keyring rather than one wallet:
// the page recognises the core's own texts (which it leaves as they are) and tells the user, in
// their language, what happened and the way on.

import { failureText } from "./failure-text";
import type { SetupKey } from "../../i18n/setup-text-en";
import type { SetupTextParams } from "../../i18n/setup-text";

/** The file that holds every local wallet, in the program's data folder. */
export const VAULT_FILE_NAME = "velmorant-vault.json";

/**
 * "damaged-vault": the vault file cannot be read as a vault (unreadable JSON, or larger than the
 * core reads), so no wallet opens and none can be added; the core leaves it untouched.
 * "keyring-locked": the system keyring refused the key of a wallet (locked, or restarted).
 */
export type VaultFailure = "damaged-vault" | "keyring-locked";

export function vaultFailureKind(reason: unknown): VaultFailure | undefined {
  const text = failureText(reason);
  if (text.startsWith("serialization error:") || text.startsWith("storage error: File too large")) return "damaged-vault";
  if (text.startsWith("local operating-system protection is unavailable")) return "keyring-locked";
  return undefined;
}

type SetupLookup = (key: SetupKey, params?: SetupTextParams) => string;

/** The localized account of such a failure, or undefined for any other failure. */
export function vaultFailureText(setup: SetupLookup, reason: unknown): string | undefined {
  switch (vaultFailureKind(reason)) {
    case "damaged-vault":
      return setup("vaultFileDamaged", { file: VAULT_FILE_NAME });
    case "keyring-locked":
      return setup("keyringLocked");
    default:
      return undefined;
  }
}
