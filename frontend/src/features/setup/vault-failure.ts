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
 * "keyring-locked-other": the wallet's key is only in a locked keyring that is not the default.
 * "keyring-no-default": the system has no default keyring, so no key can be read or stored.
 * "keyring-not-default": the wallet's key is in a keyring the user made non-default; making it the
 * default again opens the wallet, and nothing needs restoring.
 * "key-missing": no keyring of the user holds the wallet's key any more; only its recovery words
 * bring the wallet back.
 */
export type VaultFailure =
  | "damaged-vault"
  | "keyring-locked"
  | "keyring-locked-other"
  | "keyring-no-default"
  | "keyring-not-default"
  | "key-missing";

// The storage error's text follows the user's locale ("File too large", "Die Datei ist zu groß");
// its operating-system number does not. 27 is EFBIG: the file is larger than the core reads.
const STORAGE_ERROR = "storage error:";
const FILE_TOO_LARGE = /\(os error 27\)$/;
const KEYRING_NOT_DEFAULT = "this wallet's key is in a keyring other than the default one";
const KEY_MISSING = "this wallet's key is missing from the operating-system keyring";
// The keyring layer says after this text which keyring stands in the way, when it knows.
const NO_PROTECTION = "local operating-system protection is unavailable";
const NO_DEFAULT_KEYRING = `${NO_PROTECTION}: there is no default keyring`;
const LOCKED_OTHER_KEYRING = `${NO_PROTECTION}: the key is in a locked keyring other than the default one`;

export function vaultFailureKind(reason: unknown): VaultFailure | undefined {
  const text = failureText(reason);
  if (text.startsWith("serialization error:")) return "damaged-vault";
  if (text.startsWith(STORAGE_ERROR) && (FILE_TOO_LARGE.test(text) || text.startsWith("storage error: File too large"))) return "damaged-vault";
  if (text.startsWith(NO_DEFAULT_KEYRING)) return "keyring-no-default";
  if (text.startsWith(LOCKED_OTHER_KEYRING)) return "keyring-locked-other";
  if (text.startsWith(NO_PROTECTION)) return "keyring-locked";
  if (text.startsWith(KEYRING_NOT_DEFAULT)) return "keyring-not-default";
  if (text.startsWith(KEY_MISSING)) return "key-missing";
  return undefined;
}

type SetupLookup = (key: SetupKey, params?: SetupTextParams) => string;

/**
 * The localized account of such a failure, or undefined for any other failure. When the data
 * folder of a damaged vault is known, the text points below it: the folder is shown whole on a
 * line of its own (`vaultFailureFolder`), never broken inside a sentence.
 */
export function vaultFailureText(setup: SetupLookup, reason: unknown, folder: string | null = null): string | undefined {
  switch (vaultFailureKind(reason)) {
    case "damaged-vault":
      return folder === null
        ? setup("vaultFileDamaged", { file: VAULT_FILE_NAME })
        : setup("vaultFileDamagedFolder", { file: VAULT_FILE_NAME });
    case "keyring-locked":
      return setup("keyringLocked");
    case "keyring-locked-other":
      return setup("keyringLockedOther");
    case "keyring-no-default":
      return setup("keyringNoDefault");
    case "keyring-not-default":
      return setup("keyringNotDefault");
    case "key-missing":
      return setup("keyringKeyMissing");
    default:
      return undefined;
  }
}

/** The folder to show under the failure's text: a damaged vault's data folder, once known. */
export function vaultFailureFolder(reason: unknown, folder: string | null): string | null {
  return vaultFailureKind(reason) === "damaged-vault" ? folder : null;
}

/** What a setup card shows for a failed native step: the account above, else the failure's own text. */
export function setupFailureText(setup: SetupLookup, reason: unknown, folder: string | null = null): string {
  return vaultFailureText(setup, reason, folder) ?? failureText(reason);
}
