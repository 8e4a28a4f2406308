// The wallet-phase gate's state record and the two decisions taken from it: where to navigate
// after a check settles, and what to draw. Kept pure so every case can be tabled.

import { WALLET_SETUP_PATH, isSetupRoute } from "./routes";
import { phaseRedirect, type WalletPhase, type WalletPhaseResult } from "./wallet-phase";

export interface PhaseGateState {
  /** A check has settled. */
  done: boolean;
  /** The page runs in the desktop window. */
  native: boolean;
  hasWallets: boolean;
  phase: WalletPhase;
  authError: string;
  /** The path the settled (or running) check belongs to. */
  checkedLocation: string;
  /** The number of the check that produced this record. */
  generation: number;
}

export const INITIAL_PHASE_GATE_STATE: PhaseGateState = Object.freeze({
  done: false,
  native: false,
  hasWallets: false,
  phase: "no-wallet",
  authError: "",
  checkedLocation: "",
  generation: 0,
});

/** The record a check in progress shows: not done, for its path. */
export function checkingState(previous: PhaseGateState, path: string, generation: number): PhaseGateState {
  return { ...previous, done: false, checkedLocation: path, generation };
}

/** Outside the desktop window: settled at once, no wallets. */
export function browserState(path: string, generation: number): PhaseGateState {
  return { ...INITIAL_PHASE_GATE_STATE, done: true, checkedLocation: path, generation };
}

export function settledState(result: WalletPhaseResult, path: string, generation: number): PhaseGateState {
  return { done: true, native: true, ...result, checkedLocation: path, generation };
}

/** A failing wallet list or security status. */
export function failedState(text: string, path: string, generation: number): PhaseGateState {
  return {
    done: true,
    native: true,
    hasWallets: false,
    phase: "authentication-failed",
    authError: text,
    checkedLocation: path,
    generation,
  };
}

/** Settled for this path by the newest check. */
export function isSettled(state: PhaseGateState, path: string, newestCheck: number): boolean {
  return state.done && state.checkedLocation === path && state.generation === newestCheck;
}

/** Where a settled check sends the user, if anywhere. */
export function gateRedirect(state: PhaseGateState, path: string, newestCheck: number): string | undefined {
  if (!isSettled(state, path, newestCheck)) return undefined;
  if (!state.native) return isSetupRoute(path) ? undefined : WALLET_SETUP_PATH;
  return phaseRedirect(state.phase, path);
}

export type PhaseGateView = "hold" | "failure" | "spinner" | "children";

/** What the gate draws, first match wins. A setup route shows its page once settled. */
export function phaseGateView(state: PhaseGateState, path: string, newestCheck: number): PhaseGateView {
  const settled = isSettled(state, path, newestCheck);
  const setup = isSetupRoute(path);
  if (settled && !setup && state.phase === "security-hold") return "hold";
  if (settled && !setup && state.phase === "authentication-failed") return "failure";
  if (!settled) return "spinner";
  const blocked =
    !state.native || !state.hasWallets || state.phase === "unlock-required" || state.phase === "authenticator-required";
  if (!setup && blocked) return "spinner";
  return "children";
}

/** The service session is kept only for these phases. */
export function keepsServiceSession(phase: WalletPhase): boolean {
  return phase === "ready" || phase === "setup";
}
