// What the Send page's monitors see of the page and may change on it. The page builds one port per
// provider; every getter answers the live value, so a monitor can tell what changed while it waited.

import type { ServiceRecord } from "../payment-service";
import type { PaymentIdentity } from "../payment-identity";
import type { BroadcastRouteReceipt } from "../route-receipts";
import type { TransferReceipt } from "../transfer-receipt";

/** What the authorization step reports of itself. */
export interface AuthorizationFlags {
  /** An authorization context (or its binding answer) is staged. */
  staged: boolean;
  /** A signed result exists and has not yet been submitted or discarded. */
  signed: boolean;
  dialogOpen: boolean;
  authorizing: boolean;
}

export const NO_AUTHORIZATION: AuthorizationFlags = { staged: false, signed: false, dialogOpen: false, authorizing: false };

export interface ReadOptions {
  signal?: AbortSignal;
  cache?: RequestCache;
  /** The session must also have its second factor satisfied. */
  requireMfa?: boolean;
}

/** A GET through the desktop session that refuses with `otherWallet` when the session is not this wallet's. */
export type WalletRead = (walletId: string, path: string, otherWallet: string, options?: ReadOptions) => Promise<unknown>;

export interface OpenedOriginal {
  /** Waiting for the first result: the loading card shows. */
  loading: boolean;
  receipt: TransferReceipt | null;
}

export interface SendMonitorPort {
  walletId(): string | null;
  /** The service wallet id of the published, second-factor complete session. */
  sessionIdentity(): string | null;
  recoveryOnly(): boolean;
  query(): { payment: string | null; kind: string | null };
  foreground(): PaymentIdentity | null;
  routeRecord(): ServiceRecord | null;
  successReceipt(): TransferReceipt | null;
  broadcastReceipt(): BroadcastRouteReceipt | null;
  trackedApproval(): ServiceRecord | null;
  submitting(): boolean;
  checking(): boolean;
  resetting(): boolean;
  authorization(): AuthorizationFlags;
  /** The payment guard of the Send page: throws once a lock, lost access or the page's end forbids payments. */
  assertGuard(): void;
  /** The native lock state; null outside the desktop window. */
  nativeState(): Promise<string> | null;

  setForeground(identity: PaymentIdentity | null): void;
  setStatusText(text: string): void;
  setRouteRecord(record: ServiceRecord | null): void;
  setSuccessReceipt(receipt: TransferReceipt | null): void;
  setBroadcastReceipt(receipt: BroadcastRouteReceipt | null): void;
  setTrackedApproval(record: ServiceRecord | null): void;
  setFirstCheckLoading(on: boolean): void;
  setOpenedOriginal(state: OpenedOriginal | ((current: OpenedOriginal) => OpenedOriginal)): void;
  /** The payment last seen fresh enough to leave for the history when the page goes away. */
  setOpenedAnswer(entry: { identity: PaymentIdentity; answer: ServiceRecord } | null): void;
  freshPayment(): void;
  refreshWallet(): void;
  resetWithPresentation(record: ServiceRecord, watched: PaymentIdentity, walletId: string): Promise<void>;

  read: WalletRead;
}
