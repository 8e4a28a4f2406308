import { matchRoute } from "wouter";
import { describe, expect, it } from "vitest";
import { LAYOUT_PATHS, isSetupRoute, parseRoutePattern } from "./routes";

/** The first layout route a path reaches, in the router's order; "not-found" when none. */
function firstMatch(path: string): string {
  for (const [screen, pattern] of Object.entries(LAYOUT_PATHS)) {
    if (matchRoute(parseRoutePattern, pattern, path)[0]) return screen;
  }
  return "not-found";
}

describe("route matching", () => {
  it.each([
    ["/", "dashboard"],
    ["", "dashboard"],
    ["/send", "send"],
    ["/Send/", "send"],
    ["/SEND", "send"],
    ["/send//", "not-found"],
    ["/sender", "not-found"],
    ["/send/extra", "not-found"],
    ["/activity/analytics", "analytics"],
    ["/Activity/Analytics/", "analytics"],
    ["/activity", "activity"],
    ["/activity/", "activity"],
    ["/receive", "receive"],
    ["/security", "security"],
    ["/settings/", "settings"],
    ["/updates", "updates"],
    ["/nowhere", "not-found"],
    ["/wallet-setup", "not-found"],
  ])("%s reaches %s", (path, screen) => {
    expect(firstMatch(path)).toBe(screen);
  });

  it("takes parameters and literal dots", () => {
    expect(matchRoute(parseRoutePattern, "/payment/:id", "/Payment/abc/")).toEqual([true, { 0: "abc", id: "abc" }]);
    expect(matchRoute(parseRoutePattern, "/a.b", "/aXb")[0]).toBe(false);
  });

  it.each([
    ["*", "/anything/at/all", true],
    ["*", "/", true],
    ["/files/*", "/Files/a/b", true],
    ["/files/*", "/files", false],
    ["/files/*?", "/files", true],
  ])("rest pattern %s against %s: %s", (pattern, path, matches) => {
    expect(matchRoute(parseRoutePattern, pattern, path)[0]).toBe(matches);
  });

  it("matches the start of a longer path only when loose", () => {
    expect(parseRoutePattern("/activity", true).pattern.test("/activity/analytics")).toBe(true);
    expect(parseRoutePattern("/activity").pattern.test("/activity/analytics")).toBe(false);
  });
});

describe("isSetupRoute", () => {
  it.each([
    ["/wallet-setup", true],
    ["/wallet-setup/authenticator", true],
    ["/wallet-setup/", false],
    ["/Wallet-Setup", false],
    ["/wallet-setup/other", false],
    ["/", false],
  ])("%s → %s", (path, expected) => {
    expect(isSetupRoute(path)).toBe(expected);
  });
});
