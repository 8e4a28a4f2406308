import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { effectivePreferences, writeCachedPreferences, writeCachedTheme } from "./effective-preferences";
import { walletPreferencesQueryOptions } from "./wallet-preferences";

const defaults: Record<string, unknown> = {
  theme: "dark",
  preferredFiat: "USD",
  autoLock: undefined,
  language: undefined,
  notificationsEnabled: false,
  incomingTransactionNotifications: true,
  completedTransactionNotifications: true,
  securityNotifications: true,
  updateNotifications: true,
  showTransactionAmounts: false,
};

describe("effectivePreferences", () => {
  it.each<[string, Parameters<typeof effectivePreferences>[0], Record<string, unknown>]>([
    ["no record", undefined, {}],
    ["an empty record", {}, {}],
    ["stored values", { theme: "system", preferredFiat: "JPY", autoLock: "30m", language: "ar", notificationsEnabled: true,
      securityNotifications: false, showTransactionAmounts: true },
      { theme: "system", preferredFiat: "JPY", autoLock: "30m", language: "ar", notificationsEnabled: true,
        securityNotifications: false, showTransactionAmounts: true }],
    ["values outside their sets", { theme: "sepia", preferredFiat: "XBT" }, {}],
  ])("%s", (_, record, expected) => {
    expect(effectivePreferences(record)).toStrictEqual({ ...defaults, ...expected });
  });
});

describe("cache writes", () => {
  const key = walletPreferencesQueryOptions("w1").queryKey;

  it("replaces the session's record, and writes a theme only into a loaded one", () => {
    const client = new QueryClient();
    writeCachedTheme(client, "w1", "light");
    expect(client.getQueryData(key)).toBeUndefined();
    writeCachedPreferences(client, "w1", { theme: "dark", preferredFiat: "EUR" });
    writeCachedTheme(client, "w1", "light");
    expect(client.getQueryData(key)).toStrictEqual({ theme: "light", preferredFiat: "EUR" });
    expect(client.getQueryData(walletPreferencesQueryOptions("w2").queryKey)).toBeUndefined();
  });
});
