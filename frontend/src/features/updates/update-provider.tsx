// The page's side of trusted updates: asks the native updater whether a newer signed release is
// offered at start and every 30 minutes while the window is visible, and holds the answer and the
// installed version for the notice, the sidebar's dot and the updates page.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useAppVersion } from "../../api/app-version";
import { invokeDesktopHost, isNativeDesktop } from "../../native-bridge/desktop";
import type { TrustedUpdateInfo } from "../../native-bridge/native-records";

/** Every half hour while the window is visible. */
export const UPDATE_CHECK_INTERVAL_MS = 1_800_000;
/** The installed version until the host has told it. */
export const UNKNOWN_VERSION = "—";
export const PROVIDER_UNAVAILABLE = "Update provider unavailable";

export type UpdatePhase = "checking" | "available" | "current" | "error";

export interface UpdateState {
  installed: string;
  available: TrustedUpdateInfo | null;
  phase: UpdatePhase;
  check: () => Promise<void>;
}

const UpdateContext = createContext<UpdateState | null>(null);

/** The updater's answer, accepted only in its documented shape. */
function offeredUpdate(answer: unknown): TrustedUpdateInfo | null {
  if (answer === null) return null;
  if (typeof answer !== "object" || Array.isArray(answer)) throw new Error("malformed update answer");
  const { version, notes } = answer as { version?: unknown; notes?: unknown };
  if (typeof version !== "string" || version === "") throw new Error("malformed update answer");
  if (notes !== undefined && notes !== null && typeof notes !== "string") throw new Error("malformed update answer");
  return { version, notes: typeof notes === "string" ? notes : null };
}

export function UpdateProvider({ children }: { children: ReactNode }) {
  const installed = useAppVersion() ?? UNKNOWN_VERSION;
  const [available, setAvailable] = useState<TrustedUpdateInfo | null>(null);
  const [phase, setPhase] = useState<UpdatePhase>("checking");
  const running = useRef(false);
  const mounted = useRef(true);

  const check = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    setPhase("checking");
    try {
      if (!isNativeDesktop()) {
        setAvailable(null);
        setPhase("error");
        return;
      }
      const offered = offeredUpdate(await invokeDesktopHost("check_trusted_update"));
      if (!mounted.current) return;
      setAvailable(offered);
      setPhase(offered === null ? "current" : "available");
    } catch {
      if (!mounted.current) return;
      setAvailable(null);
      setPhase("error");
    } finally {
      running.current = false;
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void check();
    const timer = window.setInterval(() => {
      if (document.visibilityState === "visible") void check();
    }, UPDATE_CHECK_INTERVAL_MS);
    return () => {
      mounted.current = false;
      window.clearInterval(timer);
    };
  }, [check]);

  const value = useMemo(() => ({ installed, available, phase, check }), [installed, available, phase, check]);
  return <UpdateContext.Provider value={value}>{children}</UpdateContext.Provider>;
}

export function useUpdates(): UpdateState {
  const state = useContext(UpdateContext);
  if (state === null) throw new Error(PROVIDER_UNAVAILABLE);
  return state;
}

/** Whether an update is offered now; false outside the provider. */
export function useUpdateOffered(): boolean {
  const state = useContext(UpdateContext);
  return state !== null && state.phase === "available" && state.available !== null;
}
