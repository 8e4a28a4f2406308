// English texts of the new-password checklist and its confirmation field. Each locale has the
// full table; an unknown locale reads English.

export const passwordTextEn = {
  length: "12–128 characters",
  uppercase: "At least one uppercase letter",
  number: "At least one number",
  symbol: "At least one special character",
  characters: "No spaces, emojis or invisible characters",
  match: "Passwords match",
  confirmPassword: "Confirm Password",
  passwordsDoNotMatch: "Passwords do not match",
} as const satisfies Record<string, string>;

export type PasswordTextKey = keyof typeof passwordTextEn;
