import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeService } from "../testing/fake-service";
import {
  ApiError,
  BEARER_REQUIRED,
  REQUEST_TIMEOUT_MS,
  ResponseParseError,
  customFetch,
  setAuthTokenGetter,
  setBaseUrl,
} from "./custom-fetch";
import { operationUrl, operations } from "./operations";
import { getActivity, getGetActivityQueryKey, getGetActivityUrl } from "./activity";
import { sessionQueryKey } from "./session-query-key";

const BASE = "https://api.example.test";

beforeEach(() => {
  setBaseUrl(`${BASE}//`);
  setAuthTokenGetter(null);
});

afterEach(() => {
  vi.useRealTimers();
});

async function rejection(promise: Promise<unknown>): Promise<unknown> {
  return promise.then(
    () => {
      throw new Error("expected a failure");
    },
    (reason: unknown) => reason,
  );
}

describe("customFetch", () => {
  it("puts the base (trailing slashes dropped) before relative URLs and adds the bearer", async () => {
    const service = installFakeService();
    service.on("GET /api/wallet/summary", { body: { ok: true } });
    const getter = vi.fn(async () => "tok");
    setAuthTokenGetter(getter, { required: true });
    await expect(customFetch("/api/wallet/summary")).resolves.toEqual({ ok: true });
    expect(service.calls[0]!.url).toBe(`${BASE}/api/wallet/summary`);
    expect(service.calls[0]!.headers.get("authorization")).toBe("Bearer tok");
  });

  it("never asks the getter for a public path, whatever its query", async () => {
    const service = installFakeService();
    service.on("GET /api/fee-policy", { body: { version: "1" } });
    const getter = vi.fn(async () => "tok");
    setAuthTokenGetter(getter, { required: true });
    await customFetch("/api/fee-policy?x=1");
    expect(getter).not.toHaveBeenCalled();
    expect(service.calls[0]!.headers.has("authorization")).toBe(false);
  });

  it("passes the getter's own failure through and sends nothing", async () => {
    const service = installFakeService();
    const failure = new Error("Open Velmorant in the desktop app; browser wallet authentication is disabled.");
    setAuthTokenGetter(async () => Promise.reject(failure), { required: true });
    await expect(customFetch("/api/wallet/summary")).rejects.toBe(failure);
    expect(service.calls).toHaveLength(0);
  });

  it.each([
    [true, BEARER_REQUIRED],
    [false, null],
  ])("without a token, required=%s fails with %s", async (required, text) => {
    const service = installFakeService();
    service.on("GET /api/wallet/summary", { body: {} });
    setAuthTokenGetter(async () => "", { required });
    const outcome = customFetch("/api/wallet/summary");
    if (text === null) await expect(outcome).resolves.toEqual({});
    else await expect(outcome).rejects.toThrow(text);
    expect(service.calls).toHaveLength(text === null ? 1 : 0);
  });

  it.each(["GET", "head"])("a %s with a body throws before any network access", async (method) => {
    const service = installFakeService();
    await expect(customFetch("/api/wallet/summary", { method, body: "{}" })).rejects.toThrow(
      new TypeError(`customFetch: ${method.toUpperCase()} requests cannot have a body.`),
    );
    expect(service.calls).toHaveLength(0);
  });

  it.each([
    [{ text: "  upstream said no  ", contentType: "text/plain" }, "HTTP 418 I'm a teapot: upstream said no"],
    [{ text: "x".repeat(400), contentType: "text/plain" }, `HTTP 418 I'm a teapot: ${"x".repeat(299)}…`],
    [{ body: { title: "Bad", detail: "Very bad" } }, "HTTP 418 I'm a teapot: Bad — Very bad"],
    [{ body: { title: " ", detail: "Only detail" } }, "HTTP 418 I'm a teapot: Only detail"],
    [{ body: { message: "", error_description: "described", error: "e" } }, "HTTP 418 I'm a teapot: described"],
    [{ body: { title: "Only title" } }, "HTTP 418 I'm a teapot: Only title"],
    [{ body: {} }, "HTTP 418 I'm a teapot"],
    [{ text: "{not json", contentType: "application/problem+json" }, "HTTP 418 I'm a teapot: {not json"],
  ])("an error reply %o reads %s", async (answer, message) => {
    const service = installFakeService();
    service.on("POST /api/transfers", { status: 418, statusText: "I'm a teapot", ...answer });
    const error = await rejection(customFetch("/api/transfers", { method: "post", body: "{}" }));
    expect(error).toBeInstanceOf(ApiError);
    expect((error as ApiError).message).toBe(message);
    expect((error as ApiError).status).toBe(418);
    expect((error as ApiError).method).toBe("POST");
    expect(service.calls[0]!.headers.get("content-type")).toBe("application/json");
  });

  it("refuses broken JSON in a 2xx reply with ResponseParseError", async () => {
    const service = installFakeService();
    service.on("GET /api/bitcoin/status", { text: "{oops" });
    const error = await rejection(customFetch("/api/bitcoin/status"));
    expect(error).toBeInstanceOf(ResponseParseError);
    expect((error as ResponseParseError).rawBody).toBe("{oops");
    expect((error as Error).message).toBe(
      `Failed to parse response from GET ${BASE}/api/bitcoin/status (200 ) as JSON`,
    );
  });

  it.each([
    [{ text: "\uFEFF{\"a\":1}" }, "auto", { a: 1 }],
    [{ text: "" }, "auto", null],
    [{ text: "plain", contentType: "text/plain" }, "auto", "plain"],
    [{ text: "", contentType: "text/plain" }, "auto", null],
    [{ text: "{\"a\":1}", contentType: "text/plain" }, "json", { a: 1 }],
    [{ status: 204 }, "json", null],
  ] as const)("reads %o as %s into %o", async (answer, responseType, value) => {
    const service = installFakeService();
    service.on("GET /api/healthz", answer);
    await expect(customFetch("/api/healthz", { responseType })).resolves.toEqual(value);
  });

  it("stops a request after 15 s with a TimeoutError", async () => {
    vi.useFakeTimers();
    vi.stubGlobal(
      "fetch",
      vi.fn(
        (_: string, init: RequestInit) =>
          new Promise((_resolve, reject) => init.signal!.addEventListener("abort", () => reject(init.signal!.reason))),
      ),
    );
    const outcome = rejection(customFetch("/api/healthz"));
    await vi.advanceTimersByTimeAsync(REQUEST_TIMEOUT_MS);
    const error = (await outcome) as DOMException;
    expect(error.name).toBe("TimeoutError");
    expect(error.message).toBe("The request timed out");
  });

  it("aborts at once with the caller's reason when the caller's signal already fired", async () => {
    installFakeService();
    const controller = new AbortController();
    controller.abort("left the screen");
    await expect(customFetch("/api/healthz", { signal: controller.signal })).rejects.toBe("left the screen");
  });
});

describe("generated operations", () => {
  it("fill path parameters URI-encoded and leave absent query values out", () => {
    expect(operationUrl("/api/transfers/{id}/status", { id: "a/b c" }, { x: undefined, y: null, z: 2 })).toBe(
      "/api/transfers/a%2Fb%20c/status?y=null&z=2",
    );
    expect(() => operationUrl("/api/transfers/{id}/status")).toThrow('Missing path parameter "id"');
  });

  it("send each operation with its method and path", async () => {
    const service = installFakeService();
    service.on("DELETE /api/auth/recovery-packages/p1", { status: 204 });
    await operations.deleteRecoveryPackage({ path: { id: "p1" } });
    expect(service.calls[0]!.method).toBe("DELETE");
    expect(Object.keys(operations)).toHaveLength(118);
  });

  it("key the activity query by its parameters and send them as a query", async () => {
    const service = installFakeService();
    service.on("GET /api/activity", { body: { items: [{ id: "a" }], total: 1, page: 2 } });
    const params = { page: 2, pageSize: 50 as const, sort: "oldest" as const };
    expect(getGetActivityQueryKey(params)).toEqual(["/api/activity", params]);
    expect(getGetActivityUrl(params)).toBe("/api/activity?page=2&pageSize=50&sort=oldest");
    await expect(getActivity(params)).resolves.toMatchObject({ total: 1, page: 2 });
  });

  it("refuse a record that lacks a member the page relies on", async () => {
    const service = installFakeService();
    service.on("GET /api/activity", { body: { items: [{}], total: 1, page: 1 } });
    await expect(getActivity()).rejects.toThrow("The service answered an invalid activity page.items[0].id: not a text.");
  });
});

describe("sessionQueryKey", () => {
  it.each([
    ["wallet-1", ["/api/wallet/preferences", "authenticated-wallet", "wallet-1"]],
    [null, ["/api/wallet/preferences", "authenticated-wallet", "no-session"]],
  ])("narrows a key to the session %s", (identity, key) => {
    expect(sessionQueryKey(["/api/wallet/preferences"], identity)).toEqual(key);
  });
});
