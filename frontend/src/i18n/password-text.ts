// The new-password checklist's text lookup: the locale's texts (from its chunk), English when it
// has none.

import { chunkedText, defineChunkedTable } from "./chunked-table";
import { passwordTextEn, type PasswordTextKey } from "./password-text-en";

export const passwordTable = defineChunkedTable("password", "password checklist", passwordTextEn);

export function passwordText(locale: string, key: PasswordTextKey): string {
  return chunkedText(passwordTable, locale, key);
}
