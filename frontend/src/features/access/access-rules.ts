// The access gate's rules as plain functions: when a session change keeps the region record, what
// a check may grant, and what the access context tells the screens inside the gate.

import { sameIdentity } from "../../session/same-identity";
import type { RegionAccess } from "./region-access";

/** What the gate needs to know of a service session. */
export interface AccessSession {
  accessToken: string;
  walletId: string;
  deviceId: string;
  mfaComplete: boolean;
  local: { wallet_id: string; device_public_key: string; wallet_identity_public_key: string };
}

/** The normal access a check granted, the session it was granted for, and a key raised by every change. */
export interface PermissionRecord {
  normalAccess: boolean;
  session: AccessSession | null;
  key: number;
}

export const INITIAL_PERMISSION: PermissionRecord = Object.freeze({ normalAccess: false, session: null, key: 0 });

export function withdrawPermission(permission: PermissionRecord): PermissionRecord {
  return { normalAccess: false, session: null, key: permission.key + 1 };
}

export function grantPermission(
  permission: PermissionRecord,
  normalAccess: boolean,
  session: AccessSession | null,
): PermissionRecord {
  return { normalAccess, session, key: permission.key + 1 };
}

/** Only a change between two complete sessions of one identity keeps the region record. */
export function keepsRegionRecord(previous: AccessSession | null, next: AccessSession | null): boolean {
  if (previous === null || next === null) return false;
  return previous.mfaComplete && next.mfaComplete && sameIdentity(previous, next);
}

/** A check's grant: the record's normal access, for no session or a complete one. */
export function checkGrant(record: RegionAccess, session: AccessSession | null): boolean {
  return record.normalAccess && (session === null || session.mfaComplete);
}

/** True only for a granted permission of the current complete session while no hold is set. */
export function isPermissionCurrent(
  permission: PermissionRecord,
  currentSession: AccessSession | null,
  held: boolean,
): boolean {
  return (
    permission.normalAccess &&
    permission.session !== null &&
    permission.session === currentSession &&
    currentSession.mfaComplete &&
    !held
  );
}

export interface AccessContextValue {
  canCreateWallet: boolean;
  normalAccess: boolean;
  permissionKey: number;
  isNormalAccessCurrent: () => boolean;
}

/** What a component outside the gate reads. */
export const OUTSIDE_ACCESS_CONTEXT: AccessContextValue = Object.freeze({
  canCreateWallet: false,
  normalAccess: false,
  permissionKey: 0,
  isNormalAccessCurrent: () => false,
});

export interface AccessGateSnapshot {
  record: RegionAccess | null;
  permission: PermissionRecord;
  checking: boolean;
  held: boolean;
}

/** The context the gate publishes. `isCurrent` reads the gate's live state when called. */
export function accessContextValue(snapshot: AccessGateSnapshot, isCurrent: () => boolean): AccessContextValue {
  const open = !snapshot.checking && !snapshot.held && snapshot.record !== null;
  return {
    canCreateWallet: open && snapshot.record!.canCreateWallet,
    normalAccess: open && snapshot.record!.normalAccess && snapshot.permission.normalAccess,
    permissionKey: snapshot.permission.key,
    isNormalAccessCurrent: isCurrent,
  };
}
