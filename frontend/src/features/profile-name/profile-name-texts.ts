// English texts of the display-name field and its dialog. Other locales' texts come with each
// locale's chunk; until it has loaded, English. `saveStep` is the first step's button.

import { chunkedEntry, defineChunkedTable } from "../../i18n/chunked-table";

const profileNameEn = {
  edit: "Change display name",
  rule: "1–40 letters, numbers and ordinary spaces. No symbols or emojis.",
  save: "Authorize & save",
  saved: "Display name updated.",
  failed: "Name change not authorized or saved. Check your credentials and try again.",
  checking: "Checking security requirements…",
  loginHint: "Unlock your wallet and use Settings to change its name.",
  passwordError: "The password you entered is incorrect. Please try again.",
  syncDeferred:
    "Saved on this device, but the wallet service has not confirmed it yet. Reopen this dialog and authorize the current name again.",
  saveStep: "Save",
  // why the saved name cannot be read (the field says it in place of `failed`)
  nameKeyring: "The display name cannot be read: the system keyring is locked or not running. Unlock it, then open this page again.",
  nameKeyMissing: "The saved display name can no longer be opened: its key is gone from the system keyring. You can set a new name.",
  nameOtherKeyring:
    "The display name's key is in a keyring other than the default one. Make that keyring the default again in the system's keyring manager, then open this page again.",
  nameUnreadable: "The display name saved on this device cannot be read.",
};

export type ProfileNameTexts = typeof profileNameEn;

export const profileNameTable = defineChunkedTable("profileName", "profile name", profileNameEn);

export const profileNameText = (locale: string): ProfileNameTexts => chunkedEntry(profileNameTable, locale);
