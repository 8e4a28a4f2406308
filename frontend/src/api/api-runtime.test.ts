import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeDesktop } from "../testing/fake-desktop";
import { installFakeService } from "../testing/fake-service";
import { accessPresentationKey } from "./access";
import {
  ApiRuntimeError,
  apiRequest,
  apiUrl,
  getApiOrigin,
  getGeneratedApiOrigin,
  isRejectedApiSession,
  subscribeRejectedApiSession,
} from "./api-runtime";

const ORIGIN = "https://api.example.test";
const SERVICE_BODY = "Secure access verification is currently unavailable. Please try again shortly.";

async function failure(promise: Promise<unknown>): Promise<ApiRuntimeError> {
  const error = await promise.then(
    () => undefined,
    (reason: unknown) => reason,
  );
  expect(error).toBeInstanceOf(ApiRuntimeError);
  return error as ApiRuntimeError;
}

describe("service URLs", () => {
  beforeEach(() => {
    vi.stubEnv("VITE_VELMORANT_API_ORIGIN", `${ORIGIN}/`);
  });
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it.each(["auth/totp/status", "/auth/totp/status", "/api/auth/totp/status"])(
    "%s gives one absolute URL inside the desktop and one relative path outside",
    (path) => {
      installFakeDesktop();
      expect(apiUrl(path)).toBe(`${ORIGIN}/api/auth/totp/status`);
      installFakeDesktop({ href: "http://localhost:5173/" });
      expect(apiUrl(path)).toBe("/api/auth/totp/status");
    },
  );

  it("names the origin and the base only inside the desktop", () => {
    installFakeDesktop();
    expect(getGeneratedApiOrigin()).toBe(ORIGIN);
    expect(getApiOrigin()).toBe(`${ORIGIN}/api`);
    installFakeDesktop({ href: "https://velmorant.example/" });
    expect(getGeneratedApiOrigin()).toBe("");
    expect(getApiOrigin()).toBe("");
  });
});

describe("apiRequest", () => {
  beforeEach(() => {
    vi.stubEnv("VITE_VELMORANT_API_ORIGIN", ORIGIN);
    installFakeDesktop();
  });
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it("sends JSON headers the caller may replace and answers the parsed reply", async () => {
    const service = installFakeService();
    service.on("POST /api/auth/challenge", { body: { challengeId: "c", challenge: "text" } });
    const reply = await apiRequest("/auth/challenge", { method: "POST", body: "{}", headers: { accept: "text/plain" } });
    expect(reply).toEqual({ challengeId: "c", challenge: "text" });
    const [call] = service.calls;
    expect(call!.url).toBe(`${ORIGIN}/api/auth/challenge`);
    expect(call!.headers.get("content-type")).toBe("application/json");
    expect(call!.headers.get("accept")).toBe("text/plain");
  });

  it("reports a failed fetch as API_UNREACHABLE with the service text", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))));
    const error = await failure(apiRequest("/region/access"));
    expect(error.kind).toBe("API_UNREACHABLE");
    expect(error.message).toBe(SERVICE_BODY);
    expect(error.details).toEqual({ endpoint: `${ORIGIN}/api/region/access` });
  });

  it("checks the content type before the status: an HTML 502 is UNEXPECTED_CONTENT_TYPE", async () => {
    const service = installFakeService();
    service.on("GET /api/region/access", { status: 502, text: "<html>Bad Gateway</html>", contentType: "text/html" });
    const error = await failure(apiRequest("/region/access"));
    expect(error.kind).toBe("UNEXPECTED_CONTENT_TYPE");
    expect(error.details).toEqual({ endpoint: `${ORIGIN}/api/region/access`, status: 502, contentType: "text/html" });
    expect(accessPresentationKey(error)).toBe("serviceBody");
  });

  it.each([
    [{ text: "{broken", contentType: "application/json" }, "application/json"],
    [{ text: "{}", contentType: null }, "missing"],
  ])("refuses %o as UNEXPECTED_CONTENT_TYPE even when the status is 200", async (answer, contentType) => {
    const service = installFakeService();
    service.on("GET /api/wallet/summary", answer);
    const error = await failure(apiRequest("/wallet/summary"));
    expect(error.kind).toBe("UNEXPECTED_CONTENT_TYPE");
    expect(error.details.contentType).toBe(contentType);
  });

  it.each([
    ["/auth/wallet-access-status", SERVICE_BODY],
    ["/api/auth/wallet-access-status", SERVICE_BODY],
    ["/auth/totp/status", "not here"],
  ])("a JSON 404 on %s reads %s and is presented as a service failure", async (path, text) => {
    const service = installFakeService();
    service.on(`GET ${new URL(apiUrl(path)).pathname}`, { status: 404, body: { error: "not here" } });
    const error = await failure(apiRequest(path));
    expect(error.kind).toBe("REQUEST_REJECTED");
    expect(error.message).toBe(text);
    expect(accessPresentationKey(error)).toBe("serviceBody");
  });

  it("without an error member a 404 names the endpoint and the status", async () => {
    const service = installFakeService();
    service.on("GET /api/activity", { status: 404, body: {} });
    const error = await failure(apiRequest("/activity"));
    expect(error.message).toBe(`Velmorant API rejected ${ORIGIN}/api/activity with HTTP 404.`);
    expect(accessPresentationKey(error)).toBe("serviceBody");
  });

  it.each<[string, unknown]>([
    ["an object", { message: "nested" }],
    ["a list", ["a", "b"]],
    ["an empty text", ""],
    ["blank text", "   "],
  ])("an error member that is %s reads as the endpoint and the status", async (_case, member) => {
    const service = installFakeService();
    service.on("GET /api/activity", { status: 400, body: { error: member } });
    const error = await failure(apiRequest("/activity"));
    expect(error.message).toBe(`Velmorant API rejected ${ORIGIN}/api/activity with HTTP 400.`);
  });

  it.each([
    [400, { code: "INVALID_BITCOIN_DESTINATION", error: "bad" }, "REQUEST_REJECTED",
      "Bitcoin address is not valid for the selected network. Check the address and try again."],
    [403, { code: "UK_REGION_BLOCKED", error: "blocked" }, "AUTHENTICATION_FAILED",
      "Velmorant services are not currently available in your jurisdiction."],
    [401, { code: "TOTP_REQUIRED", error: "authenticator verification is required" }, "AUTHENTICATION_FAILED",
      "authenticator verification is required"],
    [429, { error: "slow down" }, "REQUEST_REJECTED", SERVICE_BODY],
    [503, { code: "INVALID_BITCOIN_DESTINATION" }, "REQUEST_REJECTED", SERVICE_BODY],
  ])("status %i with %o is %s with its text", async (status, body, kind, text) => {
    const service = installFakeService();
    service.on("POST /api/transfers/preview", { status, body });
    const error = await failure(apiRequest("/transfers/preview", { method: "POST", body: "{}" }));
    expect(error.kind).toBe(kind);
    expect(error.message).toBe(text);
    expect(error.code).toBe((body as { code?: string }).code);
    expect(error.details.payload).toEqual(body);
  });

  it("tells the listeners once about a rejected bearer, and nobody without one", async () => {
    const service = installFakeService();
    service.on("GET /api/auth/totp/status", { status: 401, body: { code: "SESSION_INVALID", error: "x" } });
    const heard = vi.fn();
    const stop = subscribeRejectedApiSession(heard);
    const withBearer = await failure(apiRequest("/auth/totp/status", { headers: { authorization: "Bearer tok-1" } }));
    expect(isRejectedApiSession(withBearer)).toBe(true);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(heard).toHaveBeenCalledWith("tok-1");
    await failure(apiRequest("/auth/totp/status"));
    expect(heard).toHaveBeenCalledTimes(1);
    stop();
    await failure(apiRequest("/auth/totp/status", { headers: { authorization: "Bearer tok-2" } }));
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it.each([
    [{ code: "SESSION_REQUIRED" }, true],
    [{ error: "session is expired, revoked, or unavailable" }, true],
    [{ error: "missing bearer session" }, true],
    [{ code: "TOTP_REQUIRED", error: "missing bearer" }, false],
  ])("a rejected session is recognised by %o: %s", (payload, rejected) => {
    const error = new ApiRuntimeError("AUTHENTICATION_FAILED", "x", { endpoint: "e", status: 401, payload });
    expect(isRejectedApiSession(error)).toBe(rejected);
  });
});
