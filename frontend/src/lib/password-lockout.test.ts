import { describe, expect, it } from "vitest";
import { PasswordLockout, passwordFailureKind } from "./password-lockout";

describe("the page's account of the password lockout", () => {
  it.each([
    [1, 1],
    [2, 4],
    [3, 9],
    [10, 100],
    [12, 100],
  ])("after %i wrong passwords in a row the wait is %i s", (failures, seconds) => {
    const lockout = new PasswordLockout();
    for (let i = 0; i < failures; i++) lockout.observe("vault authentication failed", 1_000);
    expect(lockout.secondsLeft(1_000)).toBe(seconds);
    expect(lockout.secondsLeft(1_000 + seconds * 1000)).toBeUndefined();
  });

  it("counts the coded refusals of the proof flows, not other failures, and an unlock starts again", () => {
    const lockout = new PasswordLockout();
    lockout.observe("security hold is active", 0);
    lockout.observe(new Error("invalid signing request"), 0);
    expect(lockout.secondsLeft(0)).toBeUndefined();
    lockout.observe("PROFILE_PASSWORD_INCORRECT", 0);
    lockout.observe(new Error("vault authentication failed"), 0);
    expect(lockout.secondsLeft(1_500)).toBe(3);
    lockout.reset();
    lockout.observe("vault authentication failed", 0);
    expect(lockout.secondsLeft(0)).toBe(1);
  });

  it.each([
    ["vault authentication failed", "incorrect"],
    [new Error("Vault authentication failed"), "incorrect"],
    ["security hold is active", "lockout"],
    ["wallet is locked", undefined],
  ])("%s is a %s failure", (failure, kind) => {
    expect(passwordFailureKind(failure)).toBe(kind);
  });
});
