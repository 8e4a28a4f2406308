// The check that runs when a user opens an existing wallet from the restricted screen: the native
// record, a sign-in, the access check with that session's token, and the native record again.
// Every step runs under a time-out and between is-current tests; a second factor still missing
// answers "mfa-required", every other failure an AccessLoginError.

import { AccessLoginError, accessPresentationKey } from "../../api/access";
import type { PublicWalletInfo } from "../../native-bridge/native-records";
import type { DesktopSession } from "../../session/desktop-session";
import { checkRegionAccess, type RegionAccess } from "./region-access";

export const EXISTING_WALLET_STEP_TIMEOUT_MS = 15_000;
export const EXISTING_WALLET_SIGN_IN_TIMEOUT_MS = 60_000;

export const ACCESS_CHANGED = "Wallet access changed. Select the wallet again and retry.";
export const IDENTITY_MISMATCH = "identity mismatch";
export const IDENTITY_CHANGED = "identity changed";
export const STEP_TIMEOUT = "timeout";

const MFA_CODES = new Set(["TOTP_REQUIRED", "MFA_REQUIRED"]);

export type ExistingWalletStep = "native-record" | "sign-in" | "access-check" | "native-record-again";

export interface ExistingWalletAccessSteps {
  readNativeRecord: () => Promise<PublicWalletInfo>;
  signIn: () => Promise<DesktopSession>;
  /** The service's access check for a token; answers the (unchecked) region reply. */
  checkAccess: (token: string) => Promise<unknown>;
  isCurrent: () => boolean;
  onProgress: (step: ExistingWalletStep) => void;
  timeouts?: { stepMs?: number; signInMs?: number };
}

export type ExistingWalletAccessResult =
  | { status: "checked"; record: RegionAccess; session: DesktopSession }
  | { status: "mfa-required" };

function isFullWallet(record: PublicWalletInfo | undefined): record is PublicWalletInfo {
  return record !== undefined && record !== null && record.wallet_kind === "full";
}

function sameWallet(a: PublicWalletInfo, b: PublicWalletInfo): boolean {
  return (
    a.wallet_id === b.wallet_id &&
    a.wallet_identity_public_key === b.wallet_identity_public_key &&
    a.device_public_key === b.device_public_key
  );
}

function serviceCode(error: unknown): string | undefined {
  if (error === null || typeof error !== "object") return undefined;
  const own = (error as { code?: unknown }).code;
  if (typeof own === "string") return own;
  const payload = (error as { details?: { payload?: unknown } }).details?.payload;
  const code = payload !== null && typeof payload === "object" ? (payload as { code?: unknown }).code : undefined;
  return typeof code === "string" ? code : undefined;
}

function withTimeout<T>(work: Promise<T>, ms: number): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expiry = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => reject(new Error(STEP_TIMEOUT)), ms);
  });
  return Promise.race([work, expiry]).finally(() => clearTimeout(timer));
}

export async function checkExistingWalletAccess(steps: ExistingWalletAccessSteps): Promise<ExistingWalletAccessResult> {
  const stepMs = steps.timeouts?.stepMs ?? EXISTING_WALLET_STEP_TIMEOUT_MS;
  const signInMs = steps.timeouts?.signInMs ?? EXISTING_WALLET_SIGN_IN_TIMEOUT_MS;
  const requireCurrent = () => {
    if (!steps.isCurrent()) throw new Error(ACCESS_CHANGED);
  };
  const run = async <T>(step: ExistingWalletStep, work: () => Promise<T>, ms: number): Promise<T> => {
    steps.onProgress(step);
    requireCurrent();
    const value = await withTimeout(Promise.resolve().then(work), ms);
    requireCurrent();
    return value;
  };

  try {
    const record = await run("native-record", steps.readNativeRecord, stepMs);
    const session = await run("sign-in", steps.signIn, signInMs);
    if (!session?.accessToken || !session.walletId) throw new Error(IDENTITY_MISMATCH);
    if (!isFullWallet(record) || !isFullWallet(session.local) || !sameWallet(session.local, record)) {
      throw new Error(IDENTITY_MISMATCH);
    }
    if (!session.mfaComplete) return { status: "mfa-required" };
    const reply = await run("access-check", () => steps.checkAccess(session.accessToken), stepMs);
    const access = checkRegionAccess(reply);
    const again = await run("native-record-again", steps.readNativeRecord, stepMs);
    if (!isFullWallet(again) || !sameWallet(again, record)) throw new Error(IDENTITY_CHANGED);
    return { status: "checked", record: access, session };
  } catch (error) {
    const code = serviceCode(error);
    if (code !== undefined && MFA_CODES.has(code) && steps.isCurrent()) return { status: "mfa-required" };
    throw new AccessLoginError(accessPresentationKey(error));
  }
}
