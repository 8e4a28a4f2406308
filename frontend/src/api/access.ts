// How a failure of the access checks is presented: the access-text key that describes an error,
// the title that goes with it, and the error the access checks throw.

import { ApiRuntimeError, isRecord } from "./api-runtime";
import { ACCESS_TEXTS, ENGLISH_ACCESS_TEXT, type AccessTextKey } from "./access-texts";

/** The access text of a key in a locale; an unknown locale reads English. */
export function accessText(locale: string, key: AccessTextKey): string {
  const table = Object.hasOwn(ACCESS_TEXTS, locale) ? ACCESS_TEXTS[locale]! : ENGLISH_ACCESS_TEXT;
  return table[key];
}

export class AccessLoginError extends Error {
  override readonly name = "AccessLoginError";
  readonly presentationKey: AccessTextKey;

  constructor(presentationKey: AccessTextKey) {
    super(ENGLISH_ACCESS_TEXT[presentationKey]);
    this.presentationKey = presentationKey;
  }
}

export type AccessBodyKey = "serviceBody" | "regionBody" | "connectionBody";

const REGION_CODES = new Set([
  "UK_REGION_BLOCKED",
  "REGION_UNAVAILABLE",
  "REGION_UNVERIFIED",
  "VPN_PROXY_BLOCKED",
  "VPN_STATUS_UNVERIFIED",
  "VPN_POLICY_UNAVAILABLE",
]);

/** The body text key of a region or connection code. */
export function regionBodyKey(code: string | null | undefined): AccessBodyKey {
  if (code === "UK_REGION_BLOCKED" || code === "REGION_UNAVAILABLE") return "regionBody";
  if (code === "VPN_PROXY_BLOCKED") return "connectionBody";
  return "serviceBody";
}

/** The title key that goes with a body key. */
export function accessTitleKey(bodyKey: AccessTextKey): AccessTextKey {
  switch (bodyKey) {
    case "regionBody":
      return "regionTitle";
    case "connectionBody":
      return "connectionTitle";
    case "serviceBody":
      return "serviceTitle";
    default:
      return "authTitle";
  }
}

function isServiceStatus(status: number | undefined): boolean {
  return status !== undefined && (status === 404 || status === 408 || status === 429 || status >= 500);
}

const TEXT_KEYS: ReadonlyArray<AccessTextKey> = ["serviceBody", "regionBody", "connectionBody", "authBody"];

const SERVICE_FAILURE_TEXTS: ReadonlyArray<RegExp> = [
  /velmorant api returned unexpected content at /i,
  /velmorant could not connect securely/i,
  /velmorant api rejected .*http (404|408|429|5\d\d)/i,
  /invalid wallet access status/i,
  /region verification is unavailable/i,
  /^timeout$/i,
  /failed to fetch/i,
  /networkerror/i,
  /load failed/i,
];

/** The HTTP status an error carries: a runtime error's details, or a client error's own status. */
function statusOf(error: unknown): number | undefined {
  if (error instanceof ApiRuntimeError) return error.details.status;
  const status = isRecord(error) ? error.status : undefined;
  return typeof status === "number" ? status : undefined;
}

/** The access-text key that describes an error. */
export function accessPresentationKey(error: unknown): AccessTextKey {
  if (error instanceof AccessLoginError) return error.presentationKey;
  if (error instanceof ApiRuntimeError && (error.kind === "API_UNREACHABLE" || error.kind === "UNEXPECTED_CONTENT_TYPE")) {
    return "serviceBody";
  }
  const status = statusOf(error);
  if (isServiceStatus(status)) return "serviceBody";
  const payload = error instanceof ApiRuntimeError ? error.details.payload : undefined;
  const payloadCode = isRecord(payload) && typeof payload.code === "string" ? payload.code : undefined;
  const ownCode = isRecord(error) && typeof error.code === "string" ? error.code : undefined;
  const code = payloadCode ?? ownCode;
  if (code !== undefined && REGION_CODES.has(code)) return regionBodyKey(code);
  if (status === 401 || status === 403) return "authBody";
  if (error instanceof TypeError || (error instanceof Error && error.name === "AbortError")) return "serviceBody";
  if (isRecord(error) && (error as { name?: unknown }).name === "AbortError") return "serviceBody";

  const text = typeof error === "string" ? error : error instanceof Error ? error.message : "";
  for (const key of TEXT_KEYS) {
    const english = ENGLISH_ACCESS_TEXT[key];
    if (text === english || text === `Error: ${english}`) return key;
  }
  if (SERVICE_FAILURE_TEXTS.some((pattern) => pattern.test(text))) return "serviceBody";
  return "authBody";
}
