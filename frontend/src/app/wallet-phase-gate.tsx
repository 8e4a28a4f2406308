// The last gate before the screens: on every navigation it asks the native side and the service
// session where the user stands, and lets the screens through, sends the user to the setup page,
// or shows the hold screen or the failure card. Only the newest check may settle it.

import { useCallback, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { useLocation } from "wouter";
import { describeRuntimeError } from "../api/api-runtime";
import { isNativeDesktop } from "../native-bridge/desktop";
import { SecurityHoldScreen } from "../features/access/security-hold-screen";
import { nativeWallet } from "../native-bridge/native-wallet";
import { getDesktopSession, resetDesktopSession } from "../session/desktop-session";
import { FullWindowSpinner } from "./full-window-spinner";
import {
  INITIAL_PHASE_GATE_STATE,
  browserState,
  checkingState,
  failedState,
  gateRedirect,
  keepsServiceSession,
  phaseGateView,
  settledState,
  type PhaseGateState,
} from "./phase-gate-state";
import { PhaseFailureCard } from "./phase-failure-card";
import { WALLET_SETUP_PATH } from "./routes";
import { computeWalletPhase, type WalletPhaseDependencies } from "./wallet-phase";

const dependencies: WalletPhaseDependencies = {
  listWallets: () => nativeWallet.list(),
  getSecurityStatus: () => nativeWallet.status(),
  authenticate: () => getDesktopSession(),
};

export function WalletPhaseGate({ children }: { children: ReactNode }) {
  const [path, navigate] = useLocation();
  const [state, setState] = useState<PhaseGateState>(INITIAL_PHASE_GATE_STATE);
  const [retry, setRetry] = useState(0);
  const checkCounter = useRef(0);

  // The check starts as the navigation is committed, before the spinner is painted: waiting for
  // the paint would put a whole frame of the window on every navigation's path.
  useLayoutEffect(() => {
    checkCounter.current += 1;
    const generation = checkCounter.current;
    let mounted = true;
    const newest = () => mounted && checkCounter.current === generation;
    if (!isNativeDesktop()) {
      setState(browserState(path, generation));
      return () => {
        mounted = false;
      };
    }
    setState((previous) => checkingState(previous, path, generation));
    computeWalletPhase(path, dependencies).then(
      (result) => {
        if (!newest()) return;
        if (!keepsServiceSession(result.phase)) resetDesktopSession();
        setState(settledState(result, path, generation));
      },
      (error: unknown) => {
        if (!newest()) return;
        resetDesktopSession();
        setState(failedState(describeRuntimeError(error), path, generation));
      },
    );
    return () => {
      mounted = false;
    };
  }, [path, retry]);

  useEffect(() => {
    const target = gateRedirect(state, path, checkCounter.current);
    if (target !== undefined) navigate(target);
  }, [state, path, navigate]);

  const retryCheck = useCallback(() => {
    setState((previous) => ({ ...previous, done: false }));
    setRetry((count) => count + 1);
  }, []);
  const manage = useCallback(() => {
    resetDesktopSession();
    navigate(WALLET_SETUP_PATH);
  }, [navigate]);

  switch (phaseGateView(state, path, checkCounter.current)) {
    case "hold":
      return <SecurityHoldScreen onRetry={retryCheck} onManage={manage} />;
    case "failure":
      return <PhaseFailureCard error={state.authError} onRetry={retryCheck} onManage={manage} />;
    case "spinner":
      return <FullWindowSpinner />;
    case "children":
      return children;
  }
}
