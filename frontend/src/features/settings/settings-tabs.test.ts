import { describe, expect, it } from "vitest";
import { tabForKey } from "./settings-tabs";

describe("tabForKey", () => {
  it.each([
    ["profile", "ArrowDown", "appearance"],
    ["profile", "ArrowRight", "appearance"],
    ["contacts", "ArrowDown", "profile"],
    ["profile", "ArrowUp", "contacts"],
    ["security", "ArrowLeft", "appearance"],
    ["security", "Home", "profile"],
    ["security", "End", "contacts"],
    ["security", "Enter", null],
    ["security", "Tab", null],
  ] as const)("%s + %s → %s", (current, key, expected) => {
    expect(tabForKey(current, key)).toBe(expected);
  });
});
