import { afterEach, describe, expect, it, vi } from "vitest";
import {
  DENIED_REGION_ACCESS,
  REGION_ACCESS_TIMEOUT_MS,
  REGION_VERIFICATION_UNAVAILABLE,
  checkRegionAccess,
  readRegionAccess,
} from "./region-access";

const granted = { normalAccess: true, canCreateWallet: true, recoveryAvailable: true, code: null };
const blocked = { normalAccess: false, canCreateWallet: false, recoveryAvailable: true, code: "UK_REGION_BLOCKED" };

describe("checkRegionAccess", () => {
  it.each([
    ["normal access", granted],
    ["normal access without creation", { ...granted, canCreateWallet: false }],
    ["region blocked", blocked],
    ["connection blocked", { ...blocked, code: "VPN_PROXY_BLOCKED" }],
    ["connection unverified", { ...blocked, code: "VPN_STATUS_UNVERIFIED" }],
    ["region unverified", { ...blocked, code: "REGION_UNVERIFIED" }],
    ["policy unavailable", { ...blocked, code: "VPN_POLICY_UNAVAILABLE" }],
  ])("accepts %s", (_name, reply) => {
    expect(checkRegionAccess(reply)).toEqual(reply);
  });

  it("keeps only the record's members", () => {
    expect(checkRegionAccess({ ...granted, extra: 1 })).toEqual(granted);
  });

  it.each([
    ["normal access with a code", { ...granted, code: "UK_REGION_BLOCKED" }],
    ["creation allowed while denied", { ...blocked, canCreateWallet: true }],
    ["recovery unavailable", { ...granted, recoveryAvailable: false }],
    ["recovery missing", { normalAccess: true, canCreateWallet: true, code: null }],
    ["denied without a code", { ...blocked, code: null }],
    ["unknown code", { ...blocked, code: "REGION_UNAVAILABLE" }],
    ["code in other case", { ...blocked, code: "uk_region_blocked" }],
    ["normal access as text", { ...granted, normalAccess: "true" }],
    ["creation as number", { ...granted, canCreateWallet: 1 }],
    ["code absent with normal access", { normalAccess: true, canCreateWallet: true, recoveryAvailable: true }],
    ["null", null],
    ["array", [granted]],
    ["text", "ok"],
  ])("refuses %s", (_name, reply) => {
    expect(() => checkRegionAccess(reply)).toThrow(REGION_VERIFICATION_UNAVAILABLE);
  });

  it("the denied record passes its own rules", () => {
    expect(checkRegionAccess({ ...DENIED_REGION_ACCESS })).toEqual(DENIED_REGION_ACCESS);
  });
});

describe("readRegionAccess", () => {
  afterEach(() => vi.useRealTimers());

  it("asks without caching, with the bearer only when a token is given", async () => {
    const request = vi.fn(async () => granted);
    await readRegionAccess(request, "tok");
    await readRegionAccess(request);
    const [path, withToken] = request.mock.calls[0] as unknown as [string, RequestInit];
    const [, without] = request.mock.calls[1] as unknown as [string, RequestInit];
    expect(path).toBe("/region/access");
    expect(withToken).toMatchObject({ method: "GET", cache: "no-store", headers: { authorization: "Bearer tok" } });
    expect(without.headers).not.toHaveProperty("authorization");
  });

  it("aborts after ten seconds", async () => {
    vi.useFakeTimers();
    let signal: AbortSignal | undefined;
    const request = vi.fn((_path: string, init: RequestInit) => {
      signal = init.signal ?? undefined;
      return new Promise((_resolve, reject) => signal!.addEventListener("abort", () => reject(signal!.reason)));
    });
    const reading = readRegionAccess(request);
    const outcome = expect(reading).rejects.toThrow("timeout");
    await vi.advanceTimersByTimeAsync(REGION_ACCESS_TIMEOUT_MS - 1);
    expect(signal?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await outcome;
  });

  it("refuses a malformed reply", async () => {
    await expect(readRegionAccess(async () => ({ ...blocked, canCreateWallet: true }))).rejects.toThrow(
      REGION_VERIFICATION_UNAVAILABLE,
    );
  });
});
