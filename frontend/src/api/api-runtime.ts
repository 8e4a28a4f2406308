// The service request runtime: URLs under the service's API base, JSON requests with one error
// class, and the listeners that hear when the service rejects a session token.

import { isNativeDesktop } from "../native-bridge/desktop";
import { ENGLISH_ACCESS_TEXT } from "./access-texts";

/** The wallet service's origin fixed at build time (empty when the build names none). */
function buildOrigin(): string {
  return (import.meta.env.VITE_VELMORANT_API_ORIGIN ?? "").replace(/\/+$/, "");
}

/** The service's origin (scheme, host and port) inside the desktop window; empty outside it. */
export function getGeneratedApiOrigin(): string {
  return isNativeDesktop() ? buildOrigin() : "";
}

/** The API base (origin + "/api") inside the desktop window; empty outside it. */
export function getApiOrigin(): string {
  const origin = getGeneratedApiOrigin();
  return origin === "" ? "" : `${origin}/api`;
}

/** The URL of a service path: absolute under the base in the desktop window, else "/api/…". */
export function apiUrl(path: string): string {
  let relative = path.startsWith("/") ? path : `/${path}`;
  if (!relative.startsWith("/api/")) relative = `/api${relative}`;
  const base = getApiOrigin();
  return base === "" ? relative : base + relative.slice(4);
}

export type ApiRuntimeErrorKind =
  | "API_UNREACHABLE"
  | "UNEXPECTED_CONTENT_TYPE"
  | "AUTHENTICATION_FAILED"
  | "REQUEST_REJECTED";

export interface ApiRuntimeErrorDetails {
  endpoint: string;
  status?: number;
  contentType?: string;
  payload?: unknown;
}

export class ApiRuntimeError extends Error {
  override readonly name = "ApiRuntimeError";
  readonly kind: ApiRuntimeErrorKind;
  readonly code: string | undefined;
  readonly details: ApiRuntimeErrorDetails;

  constructor(kind: ApiRuntimeErrorKind, message: string, details: ApiRuntimeErrorDetails) {
    super(message);
    this.kind = kind;
    this.details = details;
    const payload = details.payload;
    const code = isRecord(payload) ? payload.code : undefined;
    this.code = typeof code === "string" ? code : undefined;
  }
}

/** Texts of the service codes whose own `error` text the page does not show. */
export const apiErrorTextByCode: Readonly<Record<string, string>> = Object.freeze({
  UK_REGION_BLOCKED: ENGLISH_ACCESS_TEXT.regionBody,
  REGION_UNAVAILABLE: ENGLISH_ACCESS_TEXT.regionBody,
  REGION_UNVERIFIED: ENGLISH_ACCESS_TEXT.serviceBody,
  INVALID_VELMORANT_RECIPIENT: "Internal Velmorant address is not valid. Check the address and try again.",
  VELMORANT_RECIPIENT_UNAVAILABLE: "Unable to validate the recipient right now. Try again.",
  INVALID_BITCOIN_DESTINATION: "Bitcoin address is not valid for the selected network. Check the address and try again.",
  BITCOIN_DESTINATION_VALIDATION_UNAVAILABLE: "Unable to validate the Bitcoin destination right now. Try again.",
});

export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

const ACCESS_STATUS_PATH = /^(\/api)?\/auth\/wallet-access-status$/;

function pathOf(endpoint: string): string {
  try {
    return new URL(endpoint, "http://relative.invalid").pathname;
  } catch {
    return endpoint.split("?")[0] ?? endpoint;
  }
}

function rejectionText(endpoint: string, status: number, payload: unknown): string {
  if (status >= 500 || status === 408 || status === 429 || (status === 404 && ACCESS_STATUS_PATH.test(pathOf(endpoint)))) {
    return ENGLISH_ACCESS_TEXT.serviceBody;
  }
  const record = isRecord(payload) ? payload : {};
  if (typeof record.code === "string" && Object.hasOwn(apiErrorTextByCode, record.code)) {
    return apiErrorTextByCode[record.code]!;
  }
  // only a text is shown: an object or list in `error` would read "[object Object]"
  if (typeof record.error === "string" && record.error.trim() !== "") return record.error;
  if (typeof record.error === "number" || typeof record.error === "boolean") return String(record.error);
  return `Velmorant API rejected ${endpoint} with HTTP ${status}.`;
}

type RejectedSessionListener = (token: string) => void;
const rejectedSessionListeners = new Set<RejectedSessionListener>();

/** Adds a listener for tokens the service rejected; returns the function that removes it. */
export function subscribeRejectedApiSession(listener: RejectedSessionListener): () => void {
  rejectedSessionListeners.add(listener);
  return () => {
    rejectedSessionListeners.delete(listener);
  };
}

const REJECTED_SESSION_CODES = new Set(["SESSION_INVALID", "SESSION_REQUIRED"]);
const REJECTED_SESSION_ERRORS = new Set(["session is expired, revoked, or unavailable", "missing bearer session"]);

/** True when the service refused the session the request carried. */
export function isRejectedApiSession(error: unknown): boolean {
  if (!(error instanceof ApiRuntimeError)) return false;
  const payload = error.details.payload;
  if (!isRecord(payload)) return false;
  return (
    (typeof payload.code === "string" && REJECTED_SESSION_CODES.has(payload.code)) ||
    (typeof payload.error === "string" && REJECTED_SESSION_ERRORS.has(payload.error))
  );
}

function bearerOf(headers: Headers): string | null {
  const match = /^Bearer (.+)$/.exec(headers.get("authorization") ?? "");
  return match === null ? null : match[1]!;
}

export interface ApiRequestOptions {
  method?: string;
  body?: string;
  headers?: HeadersInit;
  signal?: AbortSignal;
  cache?: RequestCache;
}

/** Sends one JSON request to the service and answers the parsed reply, or throws ApiRuntimeError. */
export async function apiRequest<T = unknown>(path: string, options: ApiRequestOptions = {}): Promise<T> {
  const endpoint = apiUrl(path);
  const headers = new Headers({ accept: "application/json" });
  if (options.body !== undefined) headers.set("content-type", "application/json");
  new Headers(options.headers).forEach((value, key) => headers.set(key, value));
  const init: RequestInit = { headers };
  if (options.method !== undefined) init.method = options.method;
  if (options.body !== undefined) init.body = options.body;
  if (options.signal !== undefined) init.signal = options.signal;
  if (options.cache !== undefined) init.cache = options.cache;

  let response: Response;
  try {
    response = await fetch(endpoint, init);
  } catch {
    throw new ApiRuntimeError("API_UNREACHABLE", ENGLISH_ACCESS_TEXT.serviceBody, { endpoint });
  }
  const status = response.status;
  const contentType = response.headers.get("content-type") ?? "missing";
  const unexpected = () =>
    new ApiRuntimeError("UNEXPECTED_CONTENT_TYPE", ENGLISH_ACCESS_TEXT.serviceBody, { endpoint, status, contentType });
  if (!contentType.toLowerCase().includes("application/json")) throw unexpected();
  let payload: unknown;
  try {
    payload = JSON.parse(await response.text());
  } catch {
    throw unexpected();
  }
  if (status >= 200 && status < 300) return payload as T;

  const kind = status === 401 || status === 403 ? "AUTHENTICATION_FAILED" : "REQUEST_REJECTED";
  const error = new ApiRuntimeError(kind, rejectionText(endpoint, status, payload), {
    endpoint,
    status,
    contentType,
    payload,
  });
  const token = bearerOf(headers);
  if (token !== null && isRejectedApiSession(error)) {
    for (const listener of [...rejectedSessionListeners]) {
      try {
        listener(token);
      } catch (reason) {
        // one failing listener neither silences the others nor replaces the caller's error
        console.error("Velmorant rejected-session listener failed", reason);
      }
    }
  }
  throw error;
}

/** The message of an error, or the value as text. */
export function describeRuntimeError(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}
