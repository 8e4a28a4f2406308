// The native commands that answer with the local wallet they have just made the open one. What the
// page keeps per open wallet (the lockout's account, the send draft) follows these answers.

export const OPENING_COMMANDS: ReadonlySet<string> = new Set([
  "get_public_wallet_info",
  "verify_recovery_words",
  "restore_wallet",
  "commit_wallet_restore",
  "import_portable_backup",
  "import_recovery_package",
  "import_watch_only_wallet",
]);

/** The wallet id of an opening command's answer, when it names one. */
export function walletIdOf(value: unknown): string | undefined {
  if (value === null || typeof value !== "object") return undefined;
  const id = (value as { wallet_id?: unknown }).wallet_id;
  return typeof id === "string" ? id : undefined;
}
