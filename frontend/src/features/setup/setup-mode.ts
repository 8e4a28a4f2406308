// Which of its screens the setup page shows. The choice reads the local wallet list, the open
// wallet and the service session, in that order; the first step that decides ends it.

import { isTotpRequired } from "../../session/totp-required";
import { vaultFailureKind } from "./vault-failure";

export const SETUP_PATH = "/wallet-setup";
export const AUTHENTICATOR_SETUP_PATH = "/wallet-setup/authenticator";

export const SETUP_MODES = [
  "loading",
  "menu",
  "open",
  "create",
  "recover",
  "import",
  "import-watch-only",
  "authenticator",
] as const;
export type SetupMode = (typeof SETUP_MODES)[number];

/** Paths are matched without regard to case and with an optional trailing slash, as the router does. */
export function isAuthenticatorSetupPath(path: string): boolean {
  return path.toLowerCase().replace(/\/+$/, "") === AUTHENTICATOR_SETUP_PATH;
}

export interface SetupModeSources {
  list: () => Promise<readonly unknown[]>;
  publicInfo: () => Promise<unknown>;
  getSession: () => Promise<unknown>;
}

export interface SetupModeChoice {
  mode: SetupMode;
  /** Whether the wallet list was read non-empty; absent when it was not read. */
  hasWallets?: boolean;
}

export async function chooseSetupMode(path: string, sources: SetupModeSources): Promise<SetupModeChoice> {
  if (isAuthenticatorSetupPath(path)) return { mode: "authenticator" };
  let hasWallets: boolean;
  try {
    hasWallets = (await sources.list()).length > 0;
  } catch (reason) {
    // A damaged vault file holds wallets that cannot be read: the wallet list says so and how to
    // go on (creating or restoring one would fail the same way).
    if (vaultFailureKind(reason) === "damaged-vault") return { mode: "open", hasWallets: true };
    return { mode: "menu", hasWallets: false };
  }
  if (!hasWallets) return { mode: "menu", hasWallets };
  try {
    await sources.publicInfo();
  } catch {
    return { mode: "menu", hasWallets };
  }
  try {
    await sources.getSession();
    return { mode: "open", hasWallets };
  } catch (reason) {
    return { mode: isTotpRequired(reason) ? "authenticator" : "open", hasWallets };
  }
}
