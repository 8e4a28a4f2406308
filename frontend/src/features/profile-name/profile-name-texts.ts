// English texts of the display-name field and its dialog. A locale without its own record shows
// English. `saveStep` is the first step's button.

import { localeEntry, type FeatureTable } from "../../i18n";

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
    "Saved on this device, but Admin synchronization was not confirmed. Reopen this dialog and authorize the current name again.",
  saveStep: "Save",
};

export type ProfileNameTexts = typeof profileNameEn;

export const profileNameTexts: FeatureTable<ProfileNameTexts> = { "en-US": profileNameEn };

export const profileNameText = (locale: string) => localeEntry(profileNameTexts, locale);
