// The "never" auto-lock policy needs the service's signed approval: these two entry points hand a
// stored "never" to the signed-policy synchronisation, or retire one that has not finished. Tests
// may install other handlers.

import {
  applySavedNeverPolicy as applySigned,
  cancelPendingNeverPolicy as cancelSigned,
} from "../../session/signed-auto-lock-policy";

export interface NeverPolicyHandlers {
  /** Obtains the service-signed "never" policy for the wallet and hands it to the native side. */
  applySavedNeverPolicy: (walletId: string) => void;
  /** Cancels a "never" application that has not finished, so a later timed value wins. */
  cancelPendingNeverPolicy: () => void;
}

const signedPolicy: NeverPolicyHandlers = {
  applySavedNeverPolicy: (walletId) => void applySigned(walletId),
  cancelPendingNeverPolicy: cancelSigned,
};

let handlers: NeverPolicyHandlers = signedPolicy;

/** Installs other handlers; returns the function that restores the signed-policy ones. */
export function registerNeverPolicy(next: NeverPolicyHandlers): () => void {
  handlers = next;
  return () => {
    if (handlers === next) handlers = signedPolicy;
  };
}

export function applySavedNeverPolicy(walletId: string): void {
  handlers.applySavedNeverPolicy(walletId);
}

export function cancelPendingNeverPolicy(): void {
  handlers.cancelPendingNeverPolicy();
}
