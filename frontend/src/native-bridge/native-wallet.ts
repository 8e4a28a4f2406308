// The page's one road to the native wallet: one member per native command, each building the
// command's argument object and handing it to the desktop host. Nothing is kept here; secrets
// pass through as call arguments only.

import { isNativeDesktop } from "./desktop";
import { currentHost } from "./host";
import { passwordLockout } from "../lib/password-lockout";
import { followLocalWallets } from "../lib/send-draft";
import type {
  ApprovalEnvelope,
  AutoLockPolicy,
  PaymentIntentCore,
  ProfileNameProof,
  PublicBitcoinAccount,
  PublicWalletInfo,
  RecoveryPackageResult,
  RestorePreparation,
  SecurityStatus,
  SignedPayload,
  StagedCreateWalletResult,
  TransferIntent,
  WithdrawalIntent,
} from "./native-records";

export const NATIVE_BOUNDARY_UNAVAILABLE =
  "Native wallet boundary unavailable. Open Velmorant in the desktop app; browser signing is disabled.";

export const NATIVE_SECURITY_CHANGE_EVENT = "native-security-change";
/** The host's word that a file the page handed over (a backup) was saved; its payload is the full path. */
export const NATIVE_DOWNLOAD_SAVED_EVENT = "native-download-saved";

const DEFAULT_RESTORED_WALLET_NAME = "Restored Wallet";

type Args = Record<string, unknown>;
type Member = readonly [string, unknown];
/** The send authorization a signing command runs under, as the send flow holds it. */
type SendGrant = [binding: string, capability: string, authorization: string];

function invokeNative<T>(command: string, args: Args = {}): Promise<T> {
  if (!isNativeDesktop()) return Promise.reject(new Error(NATIVE_BOUNDARY_UNAVAILABLE));
  const host = currentHost();
  const reply = new Promise<unknown>((resolve) => resolve(host!.invoke!(command, args))) as Promise<T>;
  // every password check counts towards the native lockout; the page keeps its own account of it
  return reply.then(
    (value) => {
      passwordLockout.answered(command, args, value);
      // a half-typed payment belongs to the local wallet it was typed in
      followLocalWallets(command, args, value);
      return value;
    },
    (failure: unknown) => {
      passwordLockout.refused(command, args, failure, Date.now());
      throw failure;
    },
  );
}

function signatureOf(reply: unknown): string | undefined {
  if (reply === null || typeof reply !== "object") return undefined;
  return (reply as Partial<SignedPayload>).signature;
}

/** Builds an object of the given members in order, leaving out members whose value is undefined. */
function definedMembers(entries: ReadonlyArray<Member>): Args {
  const result: Args = {};
  for (const [key, value] of entries) {
    if (value !== undefined) result[key] = value;
  }
  return result;
}

/** The members every native intent opens with: the protocol, who pays whom, how much, the fee rate. */
function intentOpening(intent: PaymentIntentCore): Member[] {
  return [
    ["protocol_version", intent.protocolVersion],
    ["network", intent.network],
    ["sender_wallet_id", intent.senderWalletId],
    ["recipient", intent.recipient],
    ["amount_sats", intent.amountSats],
    ["fee_bps", intent.feeBps],
  ];
}

/** The members that make an intent single-use and bound in time. */
function intentValidity(intent: PaymentIntentCore): Member[] {
  return [
    ["payment_intent_id", intent.paymentIntentId],
    ["nonce", intent.nonce],
    ["issued_at", intent.issuedAt],
    ["expires_at", intent.expiresAt],
  ];
}

/** The native record of a private transfer. The native side validates every member. */
export function toNativeTransactionIntent(intent: TransferIntent): Args {
  const exemption: Member[] =
    intent.feeExemptionRevision === undefined
      ? []
      : [
          ["fee_exemption_revision", intent.feeExemptionRevision],
          ["fee_exempt", intent.feeExempt],
        ];
  return definedMembers([
    ...intentOpening(intent),
    ["service_fee_sats", intent.serviceFeeSats],
    ["fee_rate_gbp_minor_per_btc", intent.feeRateGbpMinorPerBtc],
    ["tier_id", intent.tierId],
    ["completion_delay_seconds", intent.completionDelaySeconds],
    ["timing_text", intent.timingText],
    ["internal_fee_enabled", intent.internalFeeEnabled],
    ["fee_policy_version", intent.feePolicyVersion],
    ...exemption,
    ...intentValidity(intent),
  ]);
}

/** The native record of a pooled on-chain withdrawal. */
export function toNativeWithdrawalIntent(intent: WithdrawalIntent): Args {
  return definedMembers([
    ...intentOpening(intent),
    ...intentValidity(intent),
    ["quote_id", intent.quoteId],
    ["tier_id", intent.tierId],
    ["policy_version", intent.policyVersion],
    ["service_fee_sats", intent.serviceFeeSats],
    ["network_fee_sats", intent.networkFeeSats],
    ["service_fee_cap_gbp_minor", intent.serviceFeeCapGbpMinor],
    ["fee_rate_gbp_minor_per_btc", intent.feeRateGbpMinorPerBtc],
  ]);
}

/** A signing command run under a send authorization: its own members, then the authorization's. */
function invokeAuthorized<T>(command: string, members: Args, [binding, capability, authorization]: SendGrant): Promise<T> {
  return invokeNative<T>(command, { ...members, binding, capability, authorization });
}

const noop = (): void => {};

export const nativeWallet = Object.freeze({
  readContactsV2: (localWalletId: string, serverWalletId: string, devicePublicKey: string): Promise<string> =>
    invokeNative("read_contacts_v2", { localWalletId, serverWalletId, devicePublicKey }),

  writeContactsV2: (
    localWalletId: string,
    serverWalletId: string,
    devicePublicKey: string,
    expected: string | null | undefined,
    contacts: string,
  ): Promise<string> =>
    invokeNative("write_contacts_v2", { localWalletId, serverWalletId, devicePublicKey, expected, contacts }),

  prepareRestore: (
    mnemonic: string,
    password: string,
    walletName: string,
    passphrase: string,
    passwordConfirmation: string,
  ): Promise<RestorePreparation> =>
    invokeNative("prepare_wallet_restore", { mnemonic, password, walletName, passphrase, passwordConfirmation }),

  commitRestore: (attemptId: string, payloadBase64: string, signatureBase64: string): Promise<PublicWalletInfo> =>
    invokeNative("commit_wallet_restore", { attemptId, payloadBase64, signatureBase64 }),

  cancelRestore: (attemptId: string): Promise<null> => invokeNative("cancel_wallet_restore", { attemptId }),

  /** Hears "LOCKED", "SECURITY_HOLD" and "IDLE_LOCKED"; outside the desktop window hears nothing. */
  onSecurityChange: (callback: (event: string) => void): Promise<() => void> => {
    if (!isNativeDesktop()) return Promise.resolve(noop);
    const host = currentHost();
    return new Promise<unknown>((resolve) =>
      resolve(host!.listen!(NATIVE_SECURITY_CHANGE_EVENT, (event) => callback(event?.payload as string))),
    ).then((unlisten) => (typeof unlisten === "function" ? (unlisten as () => void) : noop));
  },

  create: (password: string, walletName: string, passwordConfirmation: string): Promise<StagedCreateWalletResult> =>
    invokeNative("create_wallet", { password, walletName, passwordConfirmation }),

  restore: (
    mnemonic: string,
    password: string,
    walletName: string = DEFAULT_RESTORED_WALLET_NAME,
    passphrase: string = "",
  ): Promise<PublicWalletInfo> => invokeNative("restore_wallet", { mnemonic, passphrase, password, walletName }),

  unlock: (walletId: string, password: string): Promise<PublicWalletInfo> =>
    invokeNative("unlock_wallet", { walletId, password }),

  migrateBip39Passphrase: (passphrase: string, password: string): Promise<PublicWalletInfo> =>
    invokeNative("migrate_bip39_passphrase", { passphrase, password }),

  lock: (): Promise<null> => invokeNative("lock_wallet"),

  list: (): Promise<PublicWalletInfo[]> => invokeNative("list_local_wallets"),

  switch: (walletId: string): Promise<null> => invokeNative("switch_wallet", { walletId }),

  profileDisplayName: (): Promise<string> => invokeNative("profile_display_name"),

  cancelProfileName: (): Promise<null> => invokeNative("cancel_profile_name"),

  proveProfileName: (
    proof: string,
    challengeSignature: string,
    name: string,
    salt: string,
    password: string,
  ): Promise<ProfileNameProof> => invokeNative("prove_profile_name", { proof, challengeSignature, name, salt, password }),

  applyProfileName: (name: string, salt: string, payload: string, signature: string): Promise<string> =>
    invokeNative("apply_profile_name", { name, salt, payload, signature }),

  cancelCreation: (walletId: string): Promise<null> => invokeNative("cancel_wallet_creation", { walletId }),

  verifyRecoveryWords: (walletId: string, indices: number[], words: string[]): Promise<PublicWalletInfo> =>
    invokeNative("verify_recovery_words", { walletId, indices, words }),

  remove: (walletId: string, password: string): Promise<null> =>
    invokeNative("remove_local_wallet", { walletId, password }),

  importWatchOnlyWallet: (
    source: string,
    sourceFormat: string,
    network: string,
    walletName: string,
  ): Promise<PublicWalletInfo> => invokeNative("import_watch_only_wallet", { source, sourceFormat, network, walletName }),

  exportPortableBackup: (backupPassword: string, passwordConfirmation: string, vaultPassword: string): Promise<string> =>
    invokeNative("export_portable_backup", { backupPassword, passwordConfirmation, vaultPassword }),

  importPortableBackup: (
    backup: string,
    backupPassword: string,
    localPassword: string,
    walletName: string,
    passwordConfirmation: string,
  ): Promise<PublicWalletInfo> =>
    invokeNative("import_portable_backup", { backup, backupPassword, localPassword, walletName, passwordConfirmation }),

  exportRecoveryPackage: (vaultPassword: string): Promise<RecoveryPackageResult> =>
    invokeNative("export_recovery_package", { vaultPassword }),

  importRecoveryPackage: (
    packageText: string,
    recoveryKey: string,
    localPassword: string,
    walletName: string,
  ): Promise<PublicWalletInfo> =>
    invokeNative("import_recovery_package", { package: packageText, recoveryKey, localPassword, walletName }),

  publicInfo: (): Promise<PublicWalletInfo> => invokeNative("get_public_wallet_info"),

  publicBitcoinAccount: (network: string): Promise<PublicBitcoinAccount> =>
    invokeNative("get_public_bitcoin_account", { network }),

  bindServerWallet: (localWalletId: string, serverWalletId: string): Promise<null> =>
    invokeNative("bind_server_wallet", { localWalletId, serverWalletId }),

  signChallenge: (challenge: string): Promise<string | undefined> =>
    invokeNative("sign_auth_challenge", { challenge }).then(signatureOf),

  signRecoveryDeviceEnrollment: (
    walletId: string,
    devicePublicKey: string,
    nonce: string,
    expiresAt: string,
  ): Promise<string | undefined> =>
    invokeNative("sign_recovery_device_enrollment", { walletId, devicePublicKey, nonce, expiresAt }).then(signatureOf),

  authorizeSend: (binding: string, password: string): Promise<string> =>
    invokeNative("authorize_send", { binding, password }),

  signAuthorizedTransaction: (intent: TransferIntent, ...grant: SendGrant): Promise<string | undefined> =>
    invokeAuthorized("sign_authorized_transaction", { intent: toNativeTransactionIntent(intent) }, grant).then(signatureOf),

  signAuthorizedBitcoinWithdrawal: (intent: WithdrawalIntent, ...grant: SendGrant): Promise<string | undefined> =>
    invokeAuthorized("sign_authorized_bitcoin_withdrawal", { intent: toNativeWithdrawalIntent(intent) }, grant).then(signatureOf),

  signAuthorizedCanonicalAuthorization: (canonicalPayload: string, ...grant: SendGrant): Promise<string | undefined> =>
    invokeAuthorized("sign_authorized_canonical_authorization", { canonicalPayload }, grant).then(signatureOf),

  signAuthorizedApprovedBitcoin: (envelope: ApprovalEnvelope, psbt: string, ...grant: SendGrant): Promise<string> =>
    invokeAuthorized("sign_authorized_approved_bitcoin", { envelope, psbt }, grant),

  setAutoLockPolicy: (policy: AutoLockPolicy): Promise<null> => invokeNative("set_auto_lock_policy", { policy }),

  proveAutoLockNever: (proof: string, password: string): Promise<string> =>
    invokeNative("prove_auto_lock_never", { proof, password }),

  beginAutoLockPolicySync: (): Promise<string> => invokeNative("begin_auto_lock_policy_sync"),

  applySignedAutoLockPolicy: (payload: string, signature: string): Promise<null> =>
    invokeNative("apply_signed_auto_lock_policy", { payload, signature }),

  activityHeartbeat: (): Promise<null> => invokeNative("activity_heartbeat"),

  securityEventLock: (): Promise<null> => invokeNative("security_event_lock"),

  status: (): Promise<SecurityStatus> => invokeNative("security_status"),
});

export type NativeWallet = typeof nativeWallet;

/**
 * Hears the full path of each file the page handed to the host once it is written (a cancelled
 * save says nothing); outside the desktop window hears nothing.
 */
export function onDownloadSaved(callback: (path: string) => void): Promise<() => void> {
  if (!isNativeDesktop()) return Promise.resolve(noop);
  const host = currentHost();
  return new Promise<unknown>((resolve) =>
    resolve(
      host!.listen!(NATIVE_DOWNLOAD_SAVED_EVENT, (event) => {
        if (typeof event?.payload === "string" && event.payload !== "") callback(event.payload);
      }),
    ),
  ).then(
    (unlisten) => (typeof unlisten === "function" ? (unlisten as () => void) : noop),
    () => noop,
  );
}
