import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { PasswordPolicyChecklist } from "./password-policy-checklist";

function states(password: string, confirmation: string): string[] {
  const html = renderToStaticMarkup(<PasswordPolicyChecklist password={password} confirmation={confirmation} />);
  return [...html.matchAll(/data-state="(\w+)"/g)].map((match) => match[1]!);
}

describe("PasswordPolicyChecklist", () => {
  it.each([
    ["both empty: plain circles", "", "", ["empty", "empty", "empty", "empty", "empty", "empty"]],
    ["only a confirmation typed", "", "x", ["unmet", "unmet", "unmet", "unmet", "unmet", "unmet"]],
    ["a weak password", "abc", "", ["unmet", "unmet", "unmet", "unmet", "met", "unmet"]],
    ["a good password, no confirmation", "Abcdefghij1!", "", ["met", "met", "met", "met", "met", "unmet"]],
    ["a good password, differing confirmation", "Abcdefghij1!", "Abcdefghij1", ["met", "met", "met", "met", "met", "unmet"]],
    ["a good password, confirmed", "Abcdefghij1!", "Abcdefghij1!", ["met", "met", "met", "met", "met", "met"]],
    ["a space", "Abcdefgh ij1!", "Abcdefgh ij1!", ["met", "met", "met", "met", "unmet", "met"]],
  ])("%s", (_name, password, confirmation, expected) => {
    expect(states(password, confirmation)).toEqual(expected);
  });

  it("shows the six rows' texts in order as a polite live region", () => {
    const html = renderToStaticMarkup(<PasswordPolicyChecklist password="" confirmation="" />);
    expect(html).toContain('aria-live="polite"');
    const texts = [...html.matchAll(/<span>([^<]*)<\/span>/g)].map((match) => match[1]);
    expect(texts).toEqual([
      "12–128 characters",
      "At least one uppercase letter",
      "At least one number",
      "At least one special character",
      "No spaces, emojis or invisible characters",
      "Passwords match",
    ]);
  });
});
