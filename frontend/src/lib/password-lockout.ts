// The page's own account of the native lockout after wrong secrets. The core counts wrong
// secrets per wallet: against a stored wallet (its vault password) or against no stored wallet
// (a backup password or recovery key that opened nothing). After a wrong one it refuses every
// password check for min(n, 10)² seconds, n being the count of the wallet just tried, and
// answers only "security hold is active". A successful unlock of a wallet ends that wallet's count;
// other wallets' counts stay. The count against no stored wallet ends only when a backup password
// or recovery key is accepted (a successful import). The page sees every command
// it issues, so it follows the same rule; where it cannot tell which wallet a failure was against
// (a failure against an open wallet while the page did not know which one was open), it keeps the
// fewest and the most failures the core can have counted, and names a wait only when both give
// the same one. Without a known wait the text says "in a moment".

import { OPENING_COMMANDS, walletIdOf } from "./opening-commands";

export const WRONG_PASSWORD = "vault authentication failed";
export const SECURITY_HOLD = "security hold is active";
/** The refusals of the flows that answer codes instead of the core's text. */
const WRONG_PASSWORD_CODES = new Set(["PROFILE_PASSWORD_INCORRECT", "AUTO_LOCK_PASSWORD_INCORRECT"]);
const MAX_COUNTED = 10;
const MAX_FAILURES = 255;

/** Commands whose secret is the password of the wallet they name. */
const NAMED_WALLET_CHECKS = new Set(["unlock_wallet", "remove_local_wallet"]);
/** Commands whose secret opens a backup or a recovery package: a wrong one is against no stored wallet. */
const NO_WALLET_CHECKS = new Set(["import_portable_backup", "import_recovery_package"]);

type Args = Readonly<Record<string, unknown>>;

/** Whose secret a failed check was: a stored wallet's id, null for none, undefined for a wallet the page cannot name. */
export type CheckedWallet = string | null | undefined;

function failureMessage(failure: unknown): string {
  return typeof failure === "string" ? failure : failure instanceof Error ? failure.message : "";
}

const waitOf = (failures: number) => Math.min(failures, MAX_COUNTED) ** 2 * 1000;

export class PasswordLockout {
  /** The failures the core counted against each stored wallet (null: against no stored wallet). */
  private readonly counts = new Map<string | null, number>();
  /** Failures against a wallet the page could not name, each with the wallets unlocked since (whose count it is no longer in). */
  private unnamed: Set<string>[] = [];
  /** When the wait after the last failure ends, if the page knows it. */
  private until: number | undefined;
  /** The wallet the core holds open, as far as the page has seen. */
  private openWallet: string | undefined;

  /** The fewest and the most failures the core can have counted against the wallet. */
  private possible(wallet: string | null): [number, number] {
    const known = this.counts.get(wallet) ?? 0;
    const unnamed = wallet === null ? 0 : this.unnamed.filter((cleared) => !cleared.has(wallet)).length;
    return [known, Math.min(known + unnamed, MAX_FAILURES)];
  }

  /** A wrong secret was counted against the wallet (see `CheckedWallet`). */
  observe(failure: unknown, now: number, wallet: CheckedWallet): void {
    const text = failureMessage(failure);
    if (!text.toLowerCase().includes(WRONG_PASSWORD) && !WRONG_PASSWORD_CODES.has(text.trim())) return;
    let fewest: number;
    let most: number;
    if (wallet === undefined) {
      this.unnamed.push(new Set());
      if (this.unnamed.length > MAX_FAILURES) this.unnamed.shift();
      // Against one of the stored wallets: at least this failure, at most the most any can have.
      fewest = 1;
      most = this.unnamed.length;
      for (const named of this.counts.keys()) if (named !== null) most = Math.max(most, this.possible(named)[1]);
    } else {
      this.counts.set(wallet, Math.min((this.counts.get(wallet) ?? 0) + 1, MAX_FAILURES));
      [fewest, most] = this.possible(wallet);
    }
    this.until = waitOf(fewest) === waitOf(most) ? now + waitOf(most) : undefined;
  }

  /** The wallet was unlocked with its password: its count ends. */
  unlocked(walletId: string): void {
    this.openWallet = walletId;
    this.counts.delete(walletId);
    for (const cleared of this.unnamed) cleared.add(walletId);
  }

  /** A native command answered. */
  answered(command: string, args: Args, value: unknown): void {
    // An import opened its backup or package: the count against no stored wallet ends.
    if (NO_WALLET_CHECKS.has(command)) this.counts.delete(null);
    if (command === "unlock_wallet" && typeof args.walletId === "string") this.unlocked(args.walletId);
    else if (command === "switch_wallet" && typeof args.walletId === "string") this.openWallet = args.walletId;
    else if (command === "remove_local_wallet" && args.walletId === this.openWallet) this.openWallet = undefined;
    else if (OPENING_COMMANDS.has(command)) this.openWallet = walletIdOf(value) ?? this.openWallet;
  }

  /** A native command failed: a wrong secret counts against the wallet whose secret it checked. */
  refused(command: string, args: Args, failure: unknown, now: number): void {
    let wallet: CheckedWallet = this.openWallet;
    if (NAMED_WALLET_CHECKS.has(command)) wallet = typeof args.walletId === "string" ? args.walletId : undefined;
    else if (NO_WALLET_CHECKS.has(command)) wallet = null;
    this.observe(failure, now, wallet);
  }

  /** Whole seconds until the known wait ends, or undefined when none is known to run. */
  secondsLeft(now: number): number | undefined {
    return this.until !== undefined && this.until > now ? Math.ceil((this.until - now) / 1000) : undefined;
  }
}

/** The one account of this page. */
export const passwordLockout = new PasswordLockout();

/** What a failed password check means for the user: a wrong password, the lockout, or neither. */
export function passwordFailureKind(failure: unknown): "incorrect" | "lockout" | undefined {
  const text = failureMessage(failure).toLowerCase();
  if (text.includes(WRONG_PASSWORD)) return "incorrect";
  if (text.includes(SECURITY_HOLD)) return "lockout";
  return undefined;
}
