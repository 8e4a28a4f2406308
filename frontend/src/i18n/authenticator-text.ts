// Lookups of the authenticator screens' own tables: the locale's table, English when it has none.

import { localeEntry, type FeatureTable } from "./feature-table";
import {
  authenticatorManagementTextEn,
  authenticatorTextEn,
  type AuthenticatorManagementTextKey,
  type AuthenticatorTextKey,
} from "./authenticator-text-en";

export const authenticatorTexts: FeatureTable<Readonly<Record<AuthenticatorTextKey, string>>> = {
  "en-US": authenticatorTextEn,
  "en-CA": authenticatorTextEn,
};

export const authenticatorManagementTexts: FeatureTable<Readonly<Record<AuthenticatorManagementTextKey, string>>> = {
  "en-US": authenticatorManagementTextEn,
  "en-CA": authenticatorManagementTextEn,
};

export function authenticatorText(locale: string, key: AuthenticatorTextKey): string {
  return localeEntry(authenticatorTexts, locale)[key];
}

export function authenticatorManagementText(locale: string, key: AuthenticatorManagementTextKey): string {
  return localeEntry(authenticatorManagementTexts, locale)[key];
}
