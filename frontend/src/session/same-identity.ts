// Whether two service sessions belong to the same wallet on the same device.

/** The parts of a session that say whose it is. */
export interface SessionIdentity {
  readonly walletId: string;
  readonly deviceId: string;
  readonly local: { readonly wallet_id: string; readonly device_public_key: string; readonly wallet_identity_public_key: string };
}

/** Same service wallet, device and local wallet. */
export function sameIdentity(a: SessionIdentity, b: SessionIdentity): boolean {
  return (
    a.walletId === b.walletId &&
    a.deviceId === b.deviceId &&
    a.local.wallet_id === b.local.wallet_id &&
    a.local.device_public_key === b.local.device_public_key &&
    a.local.wallet_identity_public_key === b.local.wallet_identity_public_key
  );
}
