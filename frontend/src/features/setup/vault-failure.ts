// Native failures that concern the whole vault file or the system keyring rather than one wallet:
// the page recognises the core's own texts (which it leaves as they are) and tells the user, in
// their language, what happened and the way on.

import { failureText } from "./failure-text";
import type { SetupKey } from "../../i18n/setup-text-en";
import type { SetupTextParams } from "../../i18n/setup-text";
import { isolatedPath } from "./use-saved-download";

/** The file that holds every local wallet, in the program's data folder. */
export const VAULT_FILE_NAME = "velmorant-vault.json";

/**
 * "damaged-vault": the vault file cannot be read as a vault (unreadable JSON, or larger than the
 * core reads), so no wallet opens and none can be added; the core leaves it untouched.
 * "keyring-locked": the system keyring refused the key of a wallet (locked, or restarted).
 * "keyring-not-default": the wallet's key is in a keyring the user made non-default; making it the
 * default again opens the wallet, and nothing needs restoring.
 */
export type VaultFailure = "damaged-vault" | "keyring-locked" | "keyring-not-default";

// The storage error's text follows the user's locale ("File too large", "Die Datei ist zu groß");
// its operating-system number does not. 27 is EFBIG: the file is larger than the core reads.
const STORAGE_ERROR = "storage error:";
const FILE_TOO_LARGE = /\(os error 27\)$/;
const KEYRING_NOT_DEFAULT = "this wallet's key is in a keyring other than the default one";

export function vaultFailureKind(reason: unknown): VaultFailure | undefined {
  const text = failureText(reason);
  if (text.startsWith("serialization error:")) return "damaged-vault";
  if (text.startsWith(STORAGE_ERROR) && (FILE_TOO_LARGE.test(text) || text.startsWith("storage error: File too large"))) return "damaged-vault";
  if (text.startsWith("local operating-system protection is unavailable")) return "keyring-locked";
  if (text.startsWith(KEYRING_NOT_DEFAULT)) return "keyring-not-default";
  return undefined;
}

type SetupLookup = (key: SetupKey, params?: SetupTextParams) => string;

/**
 * The localized account of such a failure, or undefined for any other failure. A damaged vault's
 * text names the data folder when it is known (isolated: a path reads left to right in any script).
 */
export function vaultFailureText(setup: SetupLookup, reason: unknown, folder: string | null = null): string | undefined {
  switch (vaultFailureKind(reason)) {
    case "damaged-vault":
      return folder === null
        ? setup("vaultFileDamaged", { file: VAULT_FILE_NAME })
        : setup("vaultFileDamagedFolder", { file: VAULT_FILE_NAME, folder: isolatedPath(folder) });
    case "keyring-locked":
      return setup("keyringLocked");
    case "keyring-not-default":
      return setup("keyringNotDefault");
    default:
      return undefined;
  }
}

/** What a setup card shows for a failed native step: the account above, else the failure's own text. */
export function setupFailureText(setup: SetupLookup, reason: unknown, folder: string | null = null): string {
  return vaultFailureText(setup, reason, folder) ?? failureText(reason);
}
