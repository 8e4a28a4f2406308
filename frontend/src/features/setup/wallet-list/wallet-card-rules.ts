// When a card's unlock and removal buttons may be used. An existing password is only held to a
// minimum length here; the vault itself decides whether it is right.

import type { PublicWalletInfo } from "../../../native-bridge/native-records";

/** Unlock and full-wallet removal need at least this many UTF-16 units typed. */
export const EXISTING_PASSWORD_MIN_UNITS = 12;

export type ListedWallet = Pick<PublicWalletInfo, "wallet_id" | "wallet_name" | "wallet_kind" | "backup_verified">;

export function canUnlock(password: string, busy: boolean): boolean {
  return !busy && password.length >= EXISTING_PASSWORD_MIN_UNITS;
}

/** A watch-only wallet needs no password; a full wallet needs a verified backup and a password. */
export function canRemove(wallet: ListedWallet, password: string, busy: boolean): boolean {
  if (busy) return false;
  if (wallet.wallet_kind === "watch_only") return true;
  return wallet.backup_verified && password.length >= EXISTING_PASSWORD_MIN_UNITS;
}
