// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { fakeSchemeQuery } from "./testing-media";
import { ApplyPreferences } from "./preferences-provider";

const root = () => [document.documentElement.className, document.documentElement.style.colorScheme];

function mockSystemScheme(dark: boolean) {
  const media = fakeSchemeQuery(dark);
  vi.stubGlobal("matchMedia", media.matchMedia);
  return media.setDark;
}

afterEach(() => {
  document.documentElement.className = "";
  document.documentElement.style.colorScheme = "";
});

describe("preferences provider: theme", () => {
  it("is dark without a session, whatever is stored, and follows a stored light theme with one", () => {
    mockSystemScheme(false);
    const { rerender } = render(<ApplyPreferences identity={null} theme="light" autoLock={undefined} />);
    expect(root()).toStrictEqual(["dark", "dark"]);
    rerender(<ApplyPreferences identity="w1" theme="light" autoLock={undefined} />);
    expect(root()).toStrictEqual(["light", "light"]);
    rerender(<ApplyPreferences identity="w1" theme={undefined} autoLock={undefined} />);
    expect(root()).toStrictEqual(["dark", "dark"]);
  });

  it("follows the system for system until the theme changes", () => {
    const setSystemDark = mockSystemScheme(true);
    const { rerender } = render(<ApplyPreferences identity="w1" theme="system" autoLock={undefined} />);
    expect(root()).toStrictEqual(["dark", "dark"]);
    setSystemDark(false);
    expect(root()).toStrictEqual(["light", "light"]);
    rerender(<ApplyPreferences identity="w1" theme="dark" autoLock={undefined} />);
    setSystemDark(true);
    setSystemDark(false);
    expect(root()).toStrictEqual(["dark", "dark"]);
  });
});
