import { describe, expect, it } from "vitest";
import {
  INITIAL_PERMISSION,
  accessContextValue,
  checkGrant,
  grantPermission,
  isPermissionCurrent,
  keepsRegionRecord,
  withdrawPermission,
  type AccessSession,
} from "./access-rules";
import { DENIED_REGION_ACCESS, type RegionAccess } from "./region-access";

const session = (overrides: Partial<AccessSession> = {}, local: Partial<AccessSession["local"]> = {}): AccessSession => ({
  accessToken: "token-1",
  walletId: "6f1c2d3e-0000-4000-8000-000000000001",
  deviceId: "device-1",
  mfaComplete: true,
  ...overrides,
  local: { wallet_id: "a".repeat(32), device_public_key: "dev", wallet_identity_public_key: "ident", ...local },
});

const granted: RegionAccess = { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null };
const noCreation: RegionAccess = { ...granted, canCreateWallet: false };

describe("region record across session changes", () => {
  const full = session();
  it.each([
    ["none to a session", null, full, false],
    ["a session to none", full, null, false],
    ["refreshed token, same identity", full, session({ accessToken: "token-2" }), true],
    ["incomplete before", session({ mfaComplete: false }), full, false],
    ["incomplete after", full, session({ mfaComplete: false }), false],
    ["another service wallet", full, session({ walletId: "6f1c2d3e-0000-4000-8000-000000000002" }), false],
    ["another device", full, session({ deviceId: "device-2" }), false],
    ["another local wallet", full, session({}, { wallet_id: "b".repeat(32) }), false],
    ["another device key", full, session({}, { device_public_key: "dev2" }), false],
    ["another identity key", full, session({}, { wallet_identity_public_key: "ident2" }), false],
  ] as const)("%s keeps it: %s", (_name, before, after, kept) => {
    expect(keepsRegionRecord(before, after)).toBe(kept);
  });
});

describe("a check's grant", () => {
  it.each([
    ["granted, no session", granted, null, true],
    ["granted, complete session", granted, session(), true],
    ["granted, incomplete session", granted, session({ mfaComplete: false }), false],
    ["denied", DENIED_REGION_ACCESS, session(), false],
    ["normal access without creation", noCreation, session(), true],
  ] as const)("%s → %s", (_name, record, who, expected) => {
    expect(checkGrant(record, who)).toBe(expected);
  });
});

describe("the access context", () => {
  it("withdrawing and granting always raise the key", () => {
    const once = grantPermission(INITIAL_PERMISSION, true, null);
    const twice = withdrawPermission(once);
    expect([once.key, twice.key]).toEqual([1, 2]);
    expect(twice).toEqual({ normalAccess: false, session: null, key: 2 });
  });

  it.each([
    ["normal access with a complete session", granted, true, false, false, { normalAccess: true, canCreateWallet: true }],
    ["normal access while creation is not allowed", noCreation, true, false, false, { normalAccess: true, canCreateWallet: false }],
    ["while a check runs", granted, true, true, false, { normalAccess: false, canCreateWallet: false }],
    ["under a hold", granted, true, false, true, { normalAccess: false, canCreateWallet: false }],
    ["permission withdrawn", granted, false, false, false, { normalAccess: false, canCreateWallet: true }],
    ["denied record", DENIED_REGION_ACCESS, false, false, false, { normalAccess: false, canCreateWallet: false }],
    ["no record", null, true, false, false, { normalAccess: false, canCreateWallet: false }],
  ] as const)("%s", (_name, record, permitted, checking, held, expected) => {
    const permission = grantPermission(INITIAL_PERMISSION, permitted, null);
    const value = accessContextValue({ record, permission, checking, held }, () => false);
    expect({ normalAccess: value.normalAccess, canCreateWallet: value.canCreateWallet }).toEqual(expected);
    expect(value.permissionKey).toBe(permission.key);
  });

  const current = session();
  it.each([
    ["granted for the current complete session", grantPermission(INITIAL_PERMISSION, true, current), current, false, true],
    // Without any session a granting reply shows the content, but nothing counts as current.
    ["granted without a session", grantPermission(INITIAL_PERMISSION, true, null), null, false, false],
    ["granted for an earlier session record", grantPermission(INITIAL_PERMISSION, true, session()), current, false, false],
    ["granted, then a hold", grantPermission(INITIAL_PERMISSION, true, current), current, true, false],
    ["not granted", grantPermission(INITIAL_PERMISSION, false, current), current, false, false],
  ] as const)("isNormalAccessCurrent: %s → %s", (_name, permission, now, held, expected) => {
    expect(isPermissionCurrent(permission, now, held)).toBe(expected);
  });
});
