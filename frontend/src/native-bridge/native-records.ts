// The records native commands answer with, as the page receives them (already parsed JSON).

export type WalletKind = "full" | "watch_only";
export type WatchOnlyFormat = "address" | "xpub" | "descriptor";
export type LockStateText = "LOCKED" | "UNLOCKED" | "SECURITY_HOLD";
export type AutoLockPolicy = "never" | "15m" | "30m" | "1h";
export type SecurityChangeEvent = "LOCKED" | "SECURITY_HOLD" | "IDLE_LOCKED";

export interface WalletCapabilities {
  can_unlock: boolean;
  can_sign: boolean;
  can_authenticate: boolean;
  can_bind_server: boolean;
  can_withdraw: boolean;
}

export interface PublicWalletInfo {
  wallet_id: string;
  wallet_name: string;
  wallet_identity_public_key: string;
  transaction_public_key: string;
  device_public_key: string;
  velmorant_address: string;
  bitcoin_test_account: unknown;
  protocol_version: number;
  crypto_suite: string;
  backup_verified: boolean;
  wallet_kind: WalletKind;
  capabilities: WalletCapabilities;
  watch_only_source: string | null;
  watch_only_format: WatchOnlyFormat | null;
  watch_only_network: string | null;
}

export interface PublicBitcoinAccount {
  network: string;
  account_xpub: string;
  receive_descriptor: string;
  change_descriptor: string;
  first_receive_address: string;
  first_change_address: string;
}

export interface SecurityStatus {
  state: LockStateText;
  native_boundary: boolean;
  vault_protection: string;
  os_secure_storage: string;
  auto_lock_seconds: number;
  auto_lock_policy: AutoLockPolicy;
}

export interface SignedPayload {
  signature: string;
}

export interface StagedCreateWalletResult {
  wallet: PublicWalletInfo;
  recovery_words: string[];
  verification_indices: number[];
}

export interface RestorePreparation {
  attemptId: string;
  request: string;
  proof: string;
  expiresAtUnixMs: number;
}

/**
 * A portable backup (`package`, JSON text) encrypted under `recoveryKey` (44 characters of
 * base64). `importRecoveryPackage` takes the two back; the key is shown to the user once.
 */
export interface RecoveryPackageResult {
  package: string;
  recoveryKey: string;
}

export interface ProfileNameProof {
  nativeNonce: string;
  signature: string;
}

export interface ApprovalEnvelope {
  payloadBase64: string;
  signatureBase64: string;
}

/** What every payment intent carries: who pays whom, how much, and its single-use validity. */
export interface PaymentIntentCore {
  protocolVersion: number;
  network: string;
  senderWalletId: string;
  recipient: string;
  amountSats: string;
  feeBps: number;
  paymentIntentId: string;
  nonce: string;
  issuedAt: string;
  expiresAt: string;
}

/** A private transfer as the send flow builds it; converted to the native record before signing. */
export interface TransferIntent extends PaymentIntentCore {
  serviceFeeSats: string;
  feeRateGbpMinorPerBtc: string;
  tierId: string;
  completionDelaySeconds: number;
  timingText: string;
  internalFeeEnabled: boolean;
  feePolicyVersion: string;
  feeExemptionRevision?: string | number | null;
  feeExempt?: boolean | null;
}

/** An on-chain withdrawal from the pooled balance, page form. */
export interface WithdrawalIntent extends PaymentIntentCore {
  quoteId: string;
  tierId: string;
  policyVersion: string;
  serviceFeeSats: string;
  networkFeeSats: string;
  serviceFeeCapGbpMinor: string;
  feeRateGbpMinorPerBtc: string;
}

/** A newer signed release the updater offers ("check_trusted_update"). */
export interface TrustedUpdateInfo {
  version: string;
  notes: string | null;
}
