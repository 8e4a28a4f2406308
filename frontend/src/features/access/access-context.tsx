// What the access gate tells the screens inside it: the access context, and the existing-wallet
// check that the setup page's wallet list calls when the restricted screen's options are open.

import { createContext, useContext } from "react";
import { OUTSIDE_ACCESS_CONTEXT, type AccessContextValue } from "./access-rules";

export const AccessContext = createContext<AccessContextValue>(OUTSIDE_ACCESS_CONTEXT);

/** `canCreateWallet`, `normalAccess`, `permissionKey` and `isNormalAccessCurrent`. */
export function useAccess(): AccessContextValue {
  return useContext(AccessContext);
}

export type ExistingWalletAnswer = "checked" | "denied" | "mfa-required";

export interface ExistingWalletAccessValue {
  /** True only inside the restricted screen's options panel (the setup page then hides creation). */
  existingOnly: boolean;
  openExistingWallet: () => Promise<ExistingWalletAnswer>;
  /** The gate's check of an opened wallet is running: the list takes no second press meanwhile. */
  busy: boolean;
}

export const ExistingWalletAccessContext = createContext<ExistingWalletAccessValue>({
  existingOnly: false,
  openExistingWallet: async () => "denied",
  busy: false,
});

export function useExistingWalletAccess(): ExistingWalletAccessValue {
  return useContext(ExistingWalletAccessContext);
}
