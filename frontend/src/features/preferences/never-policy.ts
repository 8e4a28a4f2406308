// The "never" auto-lock policy needs the service's signed approval, obtained by the settings
// page's policy synchronisation. That synchronisation registers itself here; until it does, a
// stored "never" leaves the native policy as it is.

export interface NeverPolicyHandlers {
  /** Obtains the service-signed "never" policy for the wallet and hands it to the native side. */
  applySavedNeverPolicy: (walletId: string) => void;
  /** Cancels a "never" application that has not finished, so a later timed value wins. */
  cancelPendingNeverPolicy: () => void;
}

const leaveAlone: NeverPolicyHandlers = {
  applySavedNeverPolicy: () => {},
  cancelPendingNeverPolicy: () => {},
};

let handlers: NeverPolicyHandlers = leaveAlone;

/** Installs the synchronisation; returns the function that removes it again. */
export function registerNeverPolicy(next: NeverPolicyHandlers): () => void {
  handlers = next;
  return () => {
    if (handlers === next) handlers = leaveAlone;
  };
}

export function applySavedNeverPolicy(walletId: string): void {
  handlers.applySavedNeverPolicy(walletId);
}

export function cancelPendingNeverPolicy(): void {
  handlers.cancelPendingNeverPolicy();
}
