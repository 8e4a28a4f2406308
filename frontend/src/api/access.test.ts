import { describe, expect, it } from "vitest";
import { AccessLoginError, accessPresentationKey, accessText, accessTitleKey, regionBodyKey } from "./access";
import { ACCESS_TEXT_KEYS, ACCESS_TEXTS } from "./access-texts";
import { ApiRuntimeError } from "./api-runtime";

const LOCALES = ["en-US", "en-CA", "fr", "fr-CA", "de", "it", "es", "pt-BR", "ru", "hi", "ja", "ko", "id", "vi", "tr", "nl", "pl", "fa", "zh-CN", "ar"];

function rejected(status: number, payload: unknown = {}): ApiRuntimeError {
  return new ApiRuntimeError(status === 401 || status === 403 ? "AUTHENTICATION_FAILED" : "REQUEST_REJECTED", "x", {
    endpoint: "https://api.example.test/api/region/access",
    status,
    contentType: "application/json",
    payload,
  });
}

describe("access texts", () => {
  it("hold every key, non-empty, in each of the 20 locales", () => {
    expect(Object.keys(ACCESS_TEXTS).sort()).toEqual([...LOCALES].sort());
    for (const locale of LOCALES) {
      expect(Object.keys(ACCESS_TEXTS[locale]!).sort()).toEqual([...ACCESS_TEXT_KEYS].sort());
      for (const key of ACCESS_TEXT_KEYS) expect(accessText(locale, key).trim()).not.toBe("");
    }
  });

  it("read English for an unknown locale", () => {
    expect(accessText("xx", "checking")).toBe("Verifying access…");
    expect(accessText("de", "retry")).not.toBe(accessText("en-US", "retry"));
  });
});

describe("accessPresentationKey", () => {
  it.each<[string, unknown, string]>([
    ["an access error's own key", new AccessLoginError("mfa"), "mfa"],
    ["an unreachable service", new ApiRuntimeError("API_UNREACHABLE", "x", { endpoint: "e" }), "serviceBody"],
    ["status 404", rejected(404), "serviceBody"],
    ["status 408", rejected(408), "serviceBody"],
    ["status 503 with a region code", rejected(503, { code: "UK_REGION_BLOCKED" }), "serviceBody"],
    ["a UK block", rejected(403, { code: "UK_REGION_BLOCKED" }), "regionBody"],
    ["an unverified region", rejected(403, { code: "REGION_UNVERIFIED" }), "serviceBody"],
    ["a VPN block", rejected(403, { code: "VPN_PROXY_BLOCKED" }), "connectionBody"],
    ["status 401", rejected(401, { code: "SESSION_INVALID" }), "authBody"],
    ["a type error", new TypeError("boom"), "serviceBody"],
    ["an abort", new DOMException("aborted", "AbortError"), "serviceBody"],
    ["the English region text", "Error: Velmorant services are not currently available in your jurisdiction.", "regionBody"],
    ["a 5xx rejection text", new Error("Velmorant API rejected https://x/api/y with HTTP 502."), "serviceBody"],
    ["a 400 rejection text", new Error("Velmorant API rejected https://x/api/y with HTTP 400."), "authBody"],
    ["exactly timeout", "TIMEOUT", "serviceBody"],
    ["a longer timeout text", "timeout exceeded", "authBody"],
    ["an invalid access status", new Error("Invalid wallet access status"), "serviceBody"],
    ["anything else", new Error("nope"), "authBody"],
  ])("presents %s", (_, error, key) => {
    expect(accessPresentationKey(error)).toBe(key);
  });

  it.each([
    ["regionBody", "regionTitle"],
    ["connectionBody", "connectionTitle"],
    ["serviceBody", "serviceTitle"],
    ["authBody", "authTitle"],
    ["mfa", "authTitle"],
  ] as const)("titles %s with %s", (body, title) => {
    expect(accessTitleKey(body)).toBe(title);
  });

  it.each([
    ["UK_REGION_BLOCKED", "regionBody"],
    ["REGION_UNAVAILABLE", "regionBody"],
    ["VPN_PROXY_BLOCKED", "connectionBody"],
    ["VPN_STATUS_UNVERIFIED", "serviceBody"],
    [null, "serviceBody"],
  ] as const)("maps the region code %s to %s", (code, key) => {
    expect(regionBodyKey(code)).toBe(key);
  });
});
