// English texts of the settings page's own parts: the "never" auto-lock dialog and the
// interface-scale card. Other locales' texts come with each locale's chunk; until it has loaded,
// English.

import { chunkedEntry, defineChunkedTable } from "../../i18n/chunked-table";

const autoLockDialogEn = {
  title: "Disable Automatic Locking?",
  description: "Verify your identity to authorize this change. Your wallet will remain unlocked during inactivity.",
  authorizationFailed: "Authorization failed or expired. Try again with fresh credentials.",
  submit: "Authorize",
  loading: "Checking security policy…",
  noChallenge:
    "Security verification is unavailable. Your automatic locking setting has not changed. Try again or cancel and authenticate your wallet again.",
  incorrectPasswordTitle: "Incorrect password",
  incorrectPasswordBody: "The password you entered is incorrect. Please try again.",
  blockedTitle: "Security verification blocked",
  blockedBody: "Unlock or reauthenticate your wallet before trying again.",
};

export type AutoLockDialogTexts = typeof autoLockDialogEn;

export const autoLockDialogTable = defineChunkedTable("autoLockDialog", "auto-lock dialog", autoLockDialogEn);

const interfaceScaleEn = {
  label: "Interface Scale",
  description: "Adjust the size of the entire Velmorant interface.",
  saved: "Applied immediately. Saved on this device.",
  reset: "Reset to default",
  notSaved: "The setting could not be saved on this device.",
  unavailable: "Interface scaling is unavailable on this device.",
};

export type InterfaceScaleTexts = typeof interfaceScaleEn;

export const interfaceScaleTable = defineChunkedTable("interfaceScale", "interface scale", interfaceScaleEn);

export const autoLockDialogText = (locale: string): AutoLockDialogTexts => chunkedEntry(autoLockDialogTable, locale);
export const interfaceScaleText = (locale: string): InterfaceScaleTexts => chunkedEntry(interfaceScaleTable, locale);
