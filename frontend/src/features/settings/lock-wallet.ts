// "Lock Now" and "Lock and Disconnect": lock the native wallet first, record the lock for the
// session's wallet when the session can still be obtained, end the service session and open the
// wallet list.

import { nativeWallet } from "../../native-bridge/native-wallet";
import { getDesktopSession, recordAuditEvent, resetDesktopSession } from "../../session/desktop-session";

export const WALLET_SETUP_PATH = "/wallet-setup";

export async function lockAndLeave(navigate: (path: string) => void): Promise<void> {
  await nativeWallet.lock();
  try {
    const session = await getDesktopSession();
    recordAuditEvent("WALLET_LOCKED", session.walletId);
  } catch {
    // the lock stands; only the audit event is missing
  }
  resetDesktopSession();
  navigate(WALLET_SETUP_PATH);
}
