// The page-side check of a newly chosen password. It mirrors the native policy that every
// password-setting command applies again before anything else happens, so the page only decides
// whether a submit button is enabled and what the checklist shows. Lengths count code points;
// categories come from the engine's Unicode property escapes. A difference in the engine's Unicode
// version can only change whether the button is enabled: the native check decides.

export const PASSWORD_MIN_CODE_POINTS = 12;
export const PASSWORD_MAX_CODE_POINTS = 128;

const UPPER = /\p{Lu}/u;
const NUMBER = /\p{Nd}/u;
const TEXT = /^[\p{L}\p{M}\p{Nd}]$/u;
const FORBIDDEN = /[\p{Default_Ignorable_Code_Point}\p{Extended_Pictographic}\u{20E3}]/u;
const EMOJI = /\p{Emoji}/u;

/** The five rules, in the order the checklist shows them. */
export const PASSWORD_POLICY_RULES = ["length", "uppercase", "number", "symbol", "characters"] as const;
export type PasswordPolicyRule = (typeof PASSWORD_POLICY_RULES)[number];
export type PasswordPolicyChecks = Readonly<Record<PasswordPolicyRule, boolean>>;

/** Every printable ASCII character other than the space, the digits and the letters. */
export function isAsciiSymbol(codePoint: number): boolean {
  return (
    (codePoint >= 0x21 && codePoint <= 0x2f) ||
    (codePoint >= 0x3a && codePoint <= 0x40) ||
    (codePoint >= 0x5b && codePoint <= 0x60) ||
    (codePoint >= 0x7b && codePoint <= 0x7e)
  );
}

function isAllowedCharacter(character: string): boolean {
  const codePoint = character.codePointAt(0)!;
  if (isAsciiSymbol(codePoint)) return true;
  if (!TEXT.test(character) || FORBIDDEN.test(character)) return false;
  // The ASCII digits carry the Emoji property and stay allowed.
  return codePoint < 0x80 || !EMOJI.test(character);
}

export function passwordPolicyChecks(password: string): PasswordPolicyChecks {
  // Iterating a string yields code points (a lone surrogate counts as one and fails the last rule).
  const characters = Array.from(password);
  return {
    length: characters.length >= PASSWORD_MIN_CODE_POINTS && characters.length <= PASSWORD_MAX_CODE_POINTS,
    uppercase: UPPER.test(password),
    number: NUMBER.test(password),
    symbol: characters.some((character) => isAsciiSymbol(character.codePointAt(0)!)),
    characters: characters.length > 0 && characters.every(isAllowedCharacter),
  };
}

export function meetsPasswordPolicy(password: string): boolean {
  const checks = passwordPolicyChecks(password);
  return PASSWORD_POLICY_RULES.every((rule) => checks[rule]);
}
