// Lookups of the authenticator screens' own tables: the locale's texts (from its chunk), English
// when it has none.

import {
  authenticatorManagementTextEn,
  authenticatorTextEn,
  type AuthenticatorManagementTextKey,
  type AuthenticatorTextKey,
} from "./authenticator-text-en";
import { chunkedText, defineChunkedTable } from "./chunked-table";

export const authenticatorTable = defineChunkedTable("authenticator", "authenticator", authenticatorTextEn);

export const authenticatorManagementTable = defineChunkedTable(
  "authenticatorManagement",
  "authenticator management",
  authenticatorManagementTextEn,
);

export function authenticatorText(locale: string, key: AuthenticatorTextKey): string {
  return chunkedText(authenticatorTable, locale, key);
}

export function authenticatorManagementText(locale: string, key: AuthenticatorManagementTextKey): string {
  return chunkedText(authenticatorManagementTable, locale, key);
}
