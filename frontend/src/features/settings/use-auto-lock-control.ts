// The auto-lock select's state: the native policy as last read, a timed change (native first, then
// the stored preference, rolled back when either fails), and the "never" dialog, which alone may
// bring "never" to the native side.

import { useCallback, useEffect, useRef, useState } from "react";
import type { WalletPreferences, WalletPreferencesUpdate } from "../../api/wallet-preferences";
import { nativeWallet } from "../../native-bridge/native-wallet";
import type { AutoLockPolicy } from "../../native-bridge/native-records";
import { getWalletSessionIdentitySnapshot } from "../../session/desktop-session";
import { applySavedNeverPolicy, cancelPendingNeverPolicy, onAutoLockPolicyChanged } from "../../session/signed-auto-lock-policy";
import type { NeverOutcome } from "./never-dialog";

export const AUTO_LOCK_POLICIES: readonly AutoLockPolicy[] = ["never", "15m", "30m", "1h"];
const TIMED: readonly string[] = ["15m", "30m", "1h"];

export function isAutoLockPolicy(value: unknown): value is AutoLockPolicy {
  return typeof value === "string" && (AUTO_LOCK_POLICIES as readonly string[]).includes(value);
}

/** What the select shows before a native read: a stored timed value, else "15m". */
export function storedAutoLockShown(stored: unknown): AutoLockPolicy {
  return typeof stored === "string" && TIMED.includes(stored) ? (stored as AutoLockPolicy) : "15m";
}

export interface AutoLockControlOptions {
  identity: string | null;
  record: WalletPreferences | undefined;
  save: (patch: WalletPreferencesUpdate) => Promise<unknown>;
  refetchPreferences: () => void;
  /** Reports a timed change that was rolled back (the toast). */
  onFailure: () => void;
}

export function useAutoLockControl({ identity, record, save, refetchPreferences, onFailure }: AutoLockControlOptions) {
  const [nativePolicy, setNativePolicy] = useState<AutoLockPolicy | null>(null);
  const [busy, setBusy] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [failed, setFailed] = useState(false);
  const busyRef = useRef(false);
  const shownRef = useRef(true);
  const loaded = record !== undefined;

  const alive = useCallback(() => shownRef.current && identity !== null && getWalletSessionIdentitySnapshot() === identity, [identity]);

  const readNative = useCallback(async () => {
    try {
      const status = await nativeWallet.status();
      if (shownRef.current) setNativePolicy(isAutoLockPolicy(status.auto_lock_policy) ? status.auto_lock_policy : null);
    } catch {
      if (shownRef.current) setNativePolicy(null);
    }
  }, []);

  useEffect(() => {
    shownRef.current = true;
    void readNative();
    const stop = onAutoLockPolicyChanged(() => void readNative());
    return () => {
      shownRef.current = false;
      stop();
    };
  }, [readNative]);

  // A stored "never" is brought to the native side once the page knows it.
  const storedNever = record?.autoLock === "never";
  useEffect(() => {
    if (identity !== null && storedNever) void applySavedNeverPolicy(identity);
  }, [identity, storedNever]);

  const chooseTimed = useCallback(
    async (choice: AutoLockPolicy) => {
      if (!loaded || busyRef.current || dialogOpen || identity === null) return;
      busyRef.current = true;
      setBusy(true);
      setFailed(false);
      cancelPendingNeverPolicy();
      let previous: AutoLockPolicy | null = null;
      let changed = false;
      try {
        previous = (await nativeWallet.status()).auto_lock_policy;
        if (!alive()) return;
        await nativeWallet.setAutoLockPolicy(choice);
        changed = true;
        if (!alive()) return;
        setNativePolicy(choice);
        await save({ autoLock: choice });
      } catch {
        if (!alive()) return;
        if (changed && previous !== null && previous !== "never" && TIMED.includes(previous)) {
          await nativeWallet.setAutoLockPolicy(previous).catch(() => {});
        }
        await readNative();
        setFailed(true);
        onFailure();
      } finally {
        busyRef.current = false;
        if (shownRef.current) setBusy(false);
      }
    },
    [alive, dialogOpen, identity, loaded, onFailure, readNative, save],
  );

  const choose = useCallback(
    (choice: AutoLockPolicy) => {
      if (choice === "never") {
        if (!loaded || busyRef.current || dialogOpen || identity === null) return;
        setFailed(false);
        setDialogOpen(true);
        return;
      }
      void chooseTimed(choice);
    },
    [chooseTimed, dialogOpen, identity, loaded],
  );

  const closeDialog = useCallback(
    (outcome: NeverOutcome) => {
      setDialogOpen(false);
      if (outcome === "cancelled") return;
      void readNative();
      refetchPreferences();
      // The service may have recorded "never": the alert says the setting is unconfirmed, no more.
      if (outcome === "uncertain") setFailed(true);
    },
    [readNative, refetchPreferences],
  );

  return {
    shown: nativePolicy ?? storedAutoLockShown(record?.autoLock),
    disabled: !loaded || busy || dialogOpen,
    failed,
    dialogOpen,
    choose,
    closeDialog,
  };
}
