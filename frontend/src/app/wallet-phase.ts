// What the wallet-phase gate decides on every navigation: do wallets exist, is the native session
// unlocked, and does the service grant a session? Pure functions over injected dependencies.

import { WALLET_SETUP_PATH, isSetupRoute } from "./routes";
import { ApiRuntimeError, describeRuntimeError } from "../api/api-runtime";
import { isWalletSecurityHold } from "../session/desktop-session";

export type WalletPhase =
  | "no-wallet"
  | "setup"
  | "unlock-required"
  | "ready"
  | "security-hold"
  | "authenticator-required"
  | "authentication-failed";

export interface WalletPhaseResult {
  phase: WalletPhase;
  hasWallets: boolean;
  /** The failure text; empty unless the phase is "authentication-failed". */
  authError: string;
}

export interface WalletPhaseDependencies {
  listWallets: () => Promise<readonly unknown[]>;
  getSecurityStatus: () => Promise<{ state: string }>;
  authenticate: () => Promise<unknown>;
}

const LOCKED_WALLET_TEXT = "wallet is locked";
const TOTP_REQUIRED_CODE = "TOTP_REQUIRED";

function result(phase: WalletPhase, hasWallets: boolean, authError = ""): WalletPhaseResult {
  return { phase, hasWallets, authError };
}

/** Classifies a failed sign-in, first match wins. */
export function classifySignInFailure(error: unknown): WalletPhaseResult {
  if (isWalletSecurityHold(error)) return result("security-hold", true);
  const text = describeRuntimeError(error);
  if (text.trim().toLowerCase().includes(LOCKED_WALLET_TEXT)) return result("unlock-required", true);
  if (error instanceof ApiRuntimeError && error.code === TOTP_REQUIRED_CODE) return result("authenticator-required", true);
  return result("authentication-failed", true, text);
}

/**
 * The phase for a path. Failures of the wallet list and the security status are not classified:
 * they reach the caller as thrown errors.
 */
export async function computeWalletPhase(
  path: string,
  dependencies: WalletPhaseDependencies,
): Promise<WalletPhaseResult> {
  const wallets = await dependencies.listWallets();
  if (wallets.length === 0) return result("no-wallet", false);
  if (isSetupRoute(path)) return result("setup", true);
  const status = await dependencies.getSecurityStatus();
  if (status.state !== "UNLOCKED") return result("unlock-required", true);
  try {
    await dependencies.authenticate();
    return result("ready", true);
  } catch (error) {
    return classifySignInFailure(error);
  }
}

const REDIRECTED_PHASES: ReadonlySet<WalletPhase> = new Set(["no-wallet", "unlock-required", "authenticator-required"]);

/** "/wallet-setup" for the phases that need the setup page, when not already on a setup route. */
export function phaseRedirect(phase: WalletPhase, path: string): string | undefined {
  if (isSetupRoute(path) || !REDIRECTED_PHASES.has(phase)) return undefined;
  return WALLET_SETUP_PATH;
}
