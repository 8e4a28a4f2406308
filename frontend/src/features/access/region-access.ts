// The service's answer to "may this device's region and connection use the wallet?", checked
// member by member before anything relies on it, and the record used when nothing better is known.

export const REGION_CODES = [
  "UK_REGION_BLOCKED",
  "REGION_UNVERIFIED",
  "VPN_PROXY_BLOCKED",
  "VPN_STATUS_UNVERIFIED",
  "VPN_POLICY_UNAVAILABLE",
] as const;

export type RegionCode = (typeof REGION_CODES)[number];

export interface RegionAccess {
  normalAccess: boolean;
  canCreateWallet: boolean;
  recoveryAvailable: true;
  code: RegionCode | null;
}

export const REGION_VERIFICATION_UNAVAILABLE = "Region verification is unavailable.";
export const REGION_ACCESS_PATH = "/region/access";
export const REGION_ACCESS_TIMEOUT_MS = 10_000;

/** What the access gate shows whenever it knows nothing better. */
export const DENIED_REGION_ACCESS: RegionAccess = Object.freeze({
  normalAccess: false,
  canCreateWallet: false,
  recoveryAvailable: true,
  code: "REGION_UNVERIFIED",
});

function isRegionCode(value: unknown): value is RegionCode {
  return typeof value === "string" && (REGION_CODES as readonly string[]).includes(value);
}

/** The checked record, or a failure with "Region verification is unavailable.". */
export function checkRegionAccess(reply: unknown): RegionAccess {
  const refuse = (): never => {
    throw new Error(REGION_VERIFICATION_UNAVAILABLE);
  };
  if (reply === null || typeof reply !== "object" || Array.isArray(reply)) return refuse();
  const { normalAccess, canCreateWallet, recoveryAvailable, code } = reply as Record<string, unknown>;
  if (typeof normalAccess !== "boolean" || typeof canCreateWallet !== "boolean") return refuse();
  if (recoveryAvailable !== true) return refuse();
  if (normalAccess) {
    if (code !== null) return refuse();
    return { normalAccess, canCreateWallet, recoveryAvailable, code: null };
  }
  if (canCreateWallet || !isRegionCode(code)) return refuse();
  return { normalAccess, canCreateWallet, recoveryAvailable, code };
}

/** The request runtime's call: a service path and the fetch options it passes through. */
export type ServiceRequest = (path: string, init: RequestInit) => Promise<unknown>;

/** GET /region/access (no-store, aborted after 10 s, with the bearer when a token is given). */
export async function readRegionAccess(request: ServiceRequest, token?: string | null): Promise<RegionAccess> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(new Error("timeout")), REGION_ACCESS_TIMEOUT_MS);
  try {
    const headers: Record<string, string> = { accept: "application/json" };
    if (token) headers.authorization = `Bearer ${token}`;
    const reply = await request(REGION_ACCESS_PATH, {
      method: "GET",
      cache: "no-store",
      headers,
      signal: controller.signal,
    });
    return checkRegionAccess(reply);
  } finally {
    clearTimeout(timer);
  }
}
