// The page's own account of the native lockout after wrong vault passwords. After the n-th wrong
// password in a row the core refuses every password check for min(n, 10)² seconds and answers only
// "security hold is active"; a successful unlock ends the count. The page counts the refusals it
// saw so that it can say how long the wait is. The count is only an estimate (another window of the
// same vault would not be seen), so without a running wait the text says "in a moment".

export const WRONG_PASSWORD = "vault authentication failed";
export const SECURITY_HOLD = "security hold is active";
/** The refusals of the flows that answer codes instead of the core's text. */
const WRONG_PASSWORD_CODES = new Set(["PROFILE_PASSWORD_INCORRECT", "AUTO_LOCK_PASSWORD_INCORRECT"]);
const MAX_COUNTED = 10;

export class PasswordLockout {
  private failures = 0;
  private until = 0;

  /** A native command failed: a wrong password counts and starts the wait. */
  observe(failure: unknown, now: number): void {
    const text = typeof failure === "string" ? failure : failure instanceof Error ? failure.message : "";
    if (!text.toLowerCase().includes(WRONG_PASSWORD) && !WRONG_PASSWORD_CODES.has(text.trim())) return;
    this.failures = Math.min(this.failures + 1, 255);
    const counted = Math.min(this.failures, MAX_COUNTED);
    this.until = now + counted * counted * 1000;
  }

  /** An unlock succeeded: the core's count starts again. */
  reset(): void {
    this.failures = 0;
    this.until = 0;
  }

  /** Whole seconds until the known wait ends, or undefined when none is known to run. */
  secondsLeft(now: number): number | undefined {
    return this.until > now ? Math.ceil((this.until - now) / 1000) : undefined;
  }
}

/** The one account of this page. */
export const passwordLockout = new PasswordLockout();

/** What a failed password check means for the user: a wrong password, the lockout, or neither. */
export function passwordFailureKind(failure: unknown): "incorrect" | "lockout" | undefined {
  const text = (typeof failure === "string" ? failure : failure instanceof Error ? failure.message : "").toLowerCase();
  if (text.includes(WRONG_PASSWORD)) return "incorrect";
  if (text.includes(SECURITY_HOLD)) return "lockout";
  return undefined;
}
