// The fetch wrapper of the generated service client: the base URL, the bearer of the page's
// session on every non-public path, a 15 s limit per request, and typed failures.

export const REQUEST_TIMEOUT_MS = 15_000;
const ERROR_TEXT_LIMIT = 300;

/** Paths that never carry a bearer (matched without the query). */
export const PUBLIC_API_PATHS: ReadonlySet<string> = new Set([
  "/api/healthz",
  "/api/market/btc-rates",
  "/api/bitcoin/status",
  "/api/fee-policy",
  "/api/auth/register",
  "/api/auth/challenge",
  "/api/auth/authenticate",
  "/api/admin/v1/bootstrap",
  "/api/admin/v1/challenge",
  "/api/admin/v1/authenticate",
  "/api/admin/v1/refresh",
]);

export interface AuthTokenGetterOptions {
  /** A request that needs a token fails when the getter yields none. */
  required: boolean;
}

export type AuthTokenGetter = () => Promise<string | null | undefined> | string | null | undefined;

let baseUrl = "";
let tokenGetter: AuthTokenGetter | null = null;
let tokenRequired = false;

/** Sets the origin put in front of relative request URLs; trailing "/" characters are dropped. */
export function setBaseUrl(url: string | null | undefined): void {
  baseUrl = (url ?? "").replace(/\/+$/, "");
}

/** Sets (or with null, removes) the getter of the bearer token. */
export function setAuthTokenGetter(getter: AuthTokenGetter | null, options?: AuthTokenGetterOptions): void {
  tokenGetter = getter;
  tokenRequired = getter !== null && options?.required === true;
}

export const BEARER_REQUIRED = "A desktop bearer token is required for this request.";

export class ApiError<T = unknown> extends Error {
  override readonly name = "ApiError";
  readonly status: number;
  readonly statusText: string;
  readonly data: T | null;
  readonly headers: Headers;
  readonly response: Response;
  readonly method: string;
  readonly url: string;

  constructor(response: Response, data: T | null, request: { method: string; url: string }) {
    super(errorMessage(response, data));
    this.status = response.status;
    this.statusText = response.statusText;
    this.data = data;
    this.headers = response.headers;
    this.response = response;
    this.method = request.method;
    this.url = request.url;
  }
}

export class ResponseParseError extends Error {
  override readonly name = "ResponseParseError";
  readonly status: number;
  readonly statusText: string;
  readonly headers: Headers;
  readonly response: Response;
  readonly method: string;
  readonly url: string;
  readonly rawBody: string;
  override readonly cause: unknown;

  constructor(response: Response, rawBody: string, cause: unknown, request: { method: string; url: string }) {
    super(
      `Failed to parse response from ${request.method} ${request.url} (${response.status} ${response.statusText}) as JSON`,
    );
    this.status = response.status;
    this.statusText = response.statusText;
    this.headers = response.headers;
    this.response = response;
    this.method = request.method;
    this.url = request.url;
    this.rawBody = rawBody;
    this.cause = cause;
  }
}

function nonBlank(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value : undefined;
}

function errorDetail(data: unknown): string | undefined {
  if (typeof data === "string") {
    const text = data.trim();
    if (text === "") return undefined;
    return text.length > ERROR_TEXT_LIMIT ? `${text.slice(0, ERROR_TEXT_LIMIT - 1)}…` : text;
  }
  if (data === null || typeof data !== "object") return undefined;
  const record = data as Record<string, unknown>;
  const title = nonBlank(record.title);
  const detail = nonBlank(record.detail);
  if (title !== undefined && detail !== undefined) return `${title} — ${detail}`;
  return detail ?? nonBlank(record.message) ?? nonBlank(record.error_description) ?? nonBlank(record.error) ?? title;
}

function errorMessage(response: Response, data: unknown): string {
  const head = `HTTP ${response.status} ${response.statusText}`;
  const detail = errorDetail(data);
  return detail === undefined ? head : `${head}: ${detail}`;
}

export type ResponseType = "auto" | "json" | "text" | "blob";

export interface CustomFetchOptions extends RequestInit {
  responseType?: ResponseType;
}

function isJsonType(type: string): boolean {
  return /application\/json|\+json/i.test(type);
}

function isTextType(type: string): boolean {
  return /^text\/|xml|application\/x-www-form-urlencoded|multipart\/form-data/i.test(type);
}

function hasNoBody(method: string, response: Response): boolean {
  return (
    method === "HEAD" ||
    [204, 205, 304].includes(response.status) ||
    response.headers.get("content-length") === "0" ||
    response.body === null
  );
}

function looksLikeJson(text: string): boolean {
  return /^\s*[[{]/.test(text);
}

async function readBlob(response: Response): Promise<Blob> {
  if (typeof Blob === "undefined" || typeof response.blob !== "function") {
    throw new TypeError("Blob responses are not supported in this runtime. Ask for text or json instead.");
  }
  return response.blob();
}

async function readErrorBody(response: Response, method: string): Promise<unknown> {
  if (hasNoBody(method, response)) return null;
  const type = response.headers.get("content-type") ?? "";
  if (isJsonType(type)) {
    const text = await response.text();
    try {
      return JSON.parse(text.replace(/^\uFEFF/, ""));
    } catch {
      return text;
    }
  }
  if (type === "" || isTextType(type)) return response.text();
  const blob = await readBlob(response);
  const head = await blob.slice(0, 1).text();
  return looksLikeJson(head) ? blob.text() : blob;
}

async function readSuccessBody(
  response: Response,
  responseType: ResponseType,
  request: { method: string; url: string },
): Promise<unknown> {
  if (hasNoBody(request.method, response)) return null;
  const type = response.headers.get("content-type") ?? "";
  const mode = responseType !== "auto" ? responseType : isJsonType(type) ? "json" : type === "" || isTextType(type) ? "text" : "blob";
  if (mode === "blob") return readBlob(response);
  const raw = await response.text();
  if (mode === "text") return responseType === "auto" && raw === "" ? null : raw;
  const text = raw.replace(/^\uFEFF/, "");
  if (text === "") return null;
  try {
    return JSON.parse(text);
  } catch (cause) {
    throw new ResponseParseError(response, text, cause, request);
  }
}

function requestPath(url: string): string {
  if (url.startsWith("/")) return url.split("?")[0]!;
  try {
    return new URL(url).pathname;
  } catch {
    return url.split("?")[0]!;
  }
}

/** Sends one request of the generated client and answers the reply body. */
export async function customFetch<T>(input: string | URL | Request, options: CustomFetchOptions = {}): Promise<T> {
  const { responseType = "auto", ...init } = options;
  const original = input instanceof Request ? input : null;
  const given = original !== null ? original.url : String(input);
  const path = requestPath(given);
  const url = baseUrl !== "" && given.startsWith("/") ? baseUrl + given : given;

  const method = (init.method ?? original?.method ?? "GET").toUpperCase();
  if ((method === "GET" || method === "HEAD") && init.body !== undefined && init.body !== null) {
    throw new TypeError(`customFetch: ${method} requests cannot have a body.`);
  }

  const headers = new Headers(original?.headers);
  new Headers(init.headers).forEach((value, key) => headers.set(key, value));
  if (typeof init.body === "string" && looksLikeJson(init.body) && !headers.has("content-type")) {
    headers.set("content-type", "application/json");
  }
  if (responseType === "json" && !headers.has("accept")) {
    headers.set("accept", "application/json, application/problem+json");
  }
  if (tokenGetter !== null && !headers.has("authorization") && !PUBLIC_API_PATHS.has(path)) {
    const token = await tokenGetter();
    if (typeof token === "string" && token !== "") headers.set("authorization", `Bearer ${token}`);
    else if (tokenRequired) throw new Error(BEARER_REQUIRED);
  }

  const controller = new AbortController();
  const callerSignal = init.signal ?? original?.signal ?? null;
  const onCallerAbort = () => controller.abort(callerSignal?.reason);
  if (callerSignal !== null) {
    if (callerSignal.aborted) controller.abort(callerSignal.reason);
    else callerSignal.addEventListener("abort", onCallerAbort, { once: true });
  }
  const timer = setTimeout(
    () => controller.abort(new DOMException("The request timed out", "TimeoutError")),
    REQUEST_TIMEOUT_MS,
  );
  const request = { method, url };
  try {
    const requestInit: RequestInit = { ...init, method, headers, signal: controller.signal };
    const response = await fetch(original !== null ? new Request(url, original) : url, requestInit);
    if (!response.ok) throw new ApiError(response, await readErrorBody(response, method), request);
    return (await readSuccessBody(response, responseType, request)) as T;
  } finally {
    clearTimeout(timer);
    callerSignal?.removeEventListener("abort", onCallerAbort);
  }
}
