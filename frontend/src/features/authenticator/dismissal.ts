// "Not now" on the authenticator prompt is remembered per local wallet. Storage failures are
// ignored: the prompt is then simply shown again.

export const AUTHENTICATOR_DISMISSED_PREFIX = "velmorant.authenticator.dismissed.";

export function isAuthenticatorDismissed(walletId: string): boolean {
  try {
    return window.localStorage.getItem(AUTHENTICATOR_DISMISSED_PREFIX + walletId) === "1";
  } catch {
    return false;
  }
}

export function dismissAuthenticator(walletId: string): void {
  try {
    window.localStorage.setItem(AUTHENTICATOR_DISMISSED_PREFIX + walletId, "1");
  } catch {
    // not remembered: the prompt returns next time
  }
}
