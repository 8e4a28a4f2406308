// One attempt to change the display name: the name commitment, the service's challenge, the native
// device proof, the service's grant, the native application of the grant and the synchronisation.
// The native side checks everything again; this only relays and re-checks the session between steps.

import { apiRequest, isRecord } from "../../api/api-runtime";
import { nativeWallet } from "../../native-bridge/native-wallet";
import type { ProfileNameProof } from "../../native-bridge/native-records";
import { getDesktopSession, getWalletSessionIdentitySnapshot } from "../../session/desktop-session";
import { factorMembers, type FactorKind } from "../../session/second-factor";
import { newProfileNameSalt, profileNameCommitment } from "./commitment";

export const PASSWORD_INCORRECT = "PROFILE_PASSWORD_INCORRECT";
const REVISION = /^[1-9][0-9]*$/;

export type ProfileNameFailure = "password" | "failed";

export class ProfileNameError extends Error {
  override readonly name = "ProfileNameError";
  constructor(
    readonly failure: ProfileNameFailure,
    /** The second-factor requirement the service now states, when it differed from the dialog's. */
    readonly requirement?: boolean,
  ) {
    super(failure === "password" ? PASSWORD_INCORRECT : "profile name not authorized");
  }
}

export interface ProfileNameSession {
  walletId: string;
  accessToken: string;
  mfaComplete: boolean;
}

export interface ProfileNameServices {
  session: () => Promise<ProfileNameSession>;
  identity: () => string | null;
  cancel: () => Promise<unknown>;
  prove: (proof: string, challengeSignature: string, name: string, salt: string, password: string) => Promise<ProfileNameProof>;
  apply: (name: string, salt: string, payload: string, signature: string) => Promise<string>;
  post: (path: string, token: string, body: Record<string, unknown>, signal: AbortSignal) => Promise<unknown>;
  salt: () => string;
}

export const desktopProfileNameServices: ProfileNameServices = {
  session: () => getDesktopSession(),
  identity: () => getWalletSessionIdentitySnapshot(),
  cancel: () => nativeWallet.cancelProfileName(),
  prove: (proof, challengeSignature, name, salt, password) => nativeWallet.proveProfileName(proof, challengeSignature, name, salt, password),
  apply: (name, salt, payload, signature) => nativeWallet.applyProfileName(name, salt, payload, signature),
  post: (path, token, body, signal) =>
    apiRequest(path, { method: "POST", body: JSON.stringify(body), headers: { authorization: `Bearer ${token}` }, cache: "no-store", signal }),
  salt: newProfileNameSalt,
};

export interface ProfileNameAttempt {
  walletId: string;
  name: string;
  /** Taken once: the attempt drops it as soon as the native proof has it. */
  password: string;
  factor: { kind: FactorKind; code: string } | null;
  /** Whether the dialog asked for a second factor. */
  mfaRequired: boolean;
  signal: AbortSignal;
  /** False once the dialog closed or its timer fired. */
  stillValid: () => boolean;
}

export interface ProfileNameResult {
  name: string;
  synchronized: boolean;
}

function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return "";
}

function texts(reply: unknown, ...keys: string[]): Record<string, string> | null {
  if (!isRecord(reply)) return null;
  const out: Record<string, string> = {};
  for (const key of keys) {
    const value = reply[key];
    if (typeof value !== "string") return null;
    out[key] = value;
  }
  return out;
}

export async function authorizeProfileName(attempt: ProfileNameAttempt, services: ProfileNameServices = desktopProfileNameServices): Promise<ProfileNameResult> {
  let password = attempt.password;
  let factor = attempt.factor;
  const check = () => {
    if (!attempt.stillValid() || services.identity() !== attempt.walletId) throw new ProfileNameError("failed");
  };
  try {
    await services.cancel().catch(() => {});
    check();
    const session = await services.session();
    check();
    if (!session.mfaComplete || session.walletId !== attempt.walletId) throw new ProfileNameError("failed");

    const salt = services.salt();
    const nameCommitment = await profileNameCommitment(attempt.name, salt);
    check();
    const reply = await services.post("/auth/profile-name/challenge", session.accessToken, { nameCommitment }, attempt.signal);
    check();
    const challenge = texts(reply, "proof", "challengeSignature", "challengeId");
    const mfaRequired = isRecord(reply) ? reply.mfaRequired : undefined;
    if (challenge === null || typeof mfaRequired !== "boolean") throw new ProfileNameError("failed");
    if (mfaRequired !== attempt.mfaRequired) throw new ProfileNameError("failed", mfaRequired);

    let proof: ProfileNameProof;
    try {
      proof = await services.prove(challenge.proof!, challenge.challengeSignature!, attempt.name, salt, password);
    } catch (error) {
      throw new ProfileNameError(failureText(error) === PASSWORD_INCORRECT ? "password" : "failed");
    } finally {
      password = "";
    }
    check();
    if ((proof as unknown) === PASSWORD_INCORRECT) throw new ProfileNameError("password");
    if (!isRecord(proof) || typeof proof.signature !== "string" || typeof proof.nativeNonce !== "string") {
      throw new ProfileNameError("failed");
    }

    const body: Record<string, unknown> = {
      challengeId: challenge.challengeId,
      proof: challenge.proof,
      signature: proof.signature,
      nativeNonce: proof.nativeNonce,
      synchronize: true,
      ...(mfaRequired && factor !== null ? factorMembers(factor.kind, factor.code) : {}),
    };
    factor = null;
    const grantReply = await services.post("/auth/profile-name/authorize", session.accessToken, body, attempt.signal);
    check();
    const grant = texts(grantReply, "payload", "signature");
    if (grant === null) throw new ProfileNameError("failed");

    const stored = await services.apply(attempt.name, salt, grant.payload!, grant.signature!);
    if (stored !== attempt.name) throw new ProfileNameError("failed");
    // From here the name is stored; only the synchronisation may still fail.
    let synchronized = false;
    try {
      check();
      const sync = await services.post(
        "/auth/profile-name/synchronize",
        session.accessToken,
        { name: stored, salt, payload: grant.payload, signature: grant.signature },
        attempt.signal,
      );
      synchronized = isRecord(sync) && sync.synchronized === true && typeof sync.revision === "string" && REVISION.test(sync.revision);
    } catch {
      synchronized = false;
    }
    return { name: stored, synchronized };
  } catch (error) {
    if (error instanceof ProfileNameError) throw error;
    throw new ProfileNameError("failed");
  } finally {
    password = "";
    factor = null;
    await services.cancel().catch(() => {});
  }
}
