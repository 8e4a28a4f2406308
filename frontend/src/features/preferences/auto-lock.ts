// Brings the native auto-lock policy in line with the wallet's stored preference each time a
// wallet session starts or the stored value changes. Failures are not shown here: the settings
// page reports its own.

import { isNativeDesktop } from "../../native-bridge/desktop";
import { nativeWallet } from "../../native-bridge/native-wallet";
import type { AutoLockPolicy } from "../../native-bridge/native-records";
import { applySavedNeverPolicy, cancelPendingNeverPolicy } from "./never-policy";

const TIMED_POLICIES: readonly string[] = ["15m", "30m", "1h"];

export function applyAutoLockPreference(walletId: string | null, autoLock: unknown): void {
  if (walletId === null || walletId === "" || !isNativeDesktop()) return;
  if (autoLock === "never") {
    applySavedNeverPolicy(walletId);
    return;
  }
  if (typeof autoLock !== "string" || !TIMED_POLICIES.includes(autoLock)) return;
  cancelPendingNeverPolicy();
  nativeWallet.setAutoLockPolicy(autoLock as AutoLockPolicy).catch(() => {});
}
