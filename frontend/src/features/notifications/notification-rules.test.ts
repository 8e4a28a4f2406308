import { describe, expect, it } from "vitest";
import {
  createWatcherMemory,
  notificationAllowed,
  notificationContent,
  observeActivity,
  watchWallet,
  type NotificationPreferences,
  type WatchedEvent,
} from "./notification-rules";

const enabled: NotificationPreferences = { notificationsEnabled: true };

describe("notificationAllowed", () => {
  it.each<[string, string | undefined, NotificationPreferences | null, string | undefined, boolean]>([
    ["nothing without notificationsEnabled", "received", {}, "pending", false],
    ["nothing with missing preferences", "security", null, "completed", false],
    ["nothing with notificationsEnabled false", "update", { notificationsEnabled: false }, "completed", false],
    ["received, pending", "received", enabled, "pending", true],
    ["received, completed", "received", enabled, "completed", true],
    ["received with incoming off", "received", { ...enabled, incomingTransactionNotifications: false }, "pending", false],
    ["received, completed with completed off", "received", { ...enabled, completedTransactionNotifications: false }, "completed", false],
    ["received, pending with completed off", "received", { ...enabled, completedTransactionNotifications: false }, "pending", true],
    ["security", "security", enabled, "secured", true],
    ["security with security off", "security", { ...enabled, securityNotifications: false }, "secured", false],
    ["update", "update", enabled, undefined, true],
    ["update with updates off", "update", { ...enabled, updateNotifications: false }, undefined, false],
    ["sent, failed", "sent", enabled, "failed", true],
    ["converted with completed off", "converted", { ...enabled, completedTransactionNotifications: false }, "pending", false],
    ["sent with incoming off", "sent", { ...enabled, incomingTransactionNotifications: false }, "completed", true],
  ])("%s", (_, type, preferences, status, allowed) => {
    expect(notificationAllowed(type, preferences, status)).toBe(allowed);
  });
});

describe("notificationContent", () => {
  const event = (type: string, status: string): WatchedEvent => ({ id: "e", type, status, title: "Received 0.5 BTC", description: "From Alice" });

  it.each<[WatchedEvent, NotificationPreferences | null, unknown]>([
    [event("received", "completed"), { showTransactionAmounts: true }, { kind: "event", title: "Received 0.5 BTC", text: "From Alice" }],
    [event("security", "secured"), {}, { kind: "keys", titleKey: "securityEvents", textKey: "securityEventRecorded" }],
    [event("update", "completed"), null, { kind: "keys", titleKey: "productUpdates", textKey: "productUpdateAvailable" }],
    [event("received", "completed"), { showTransactionAmounts: false }, { kind: "keys", titleKey: "incomingTransactions", textKey: "incomingAmountHidden" }],
    [event("sent", "completed"), {}, { kind: "keys", titleKey: "completedTransactions", textKey: "completedAmountHidden" }],
    [event("sent", "failed"), {}, { kind: "keys", titleKey: "transactionUpdate", textKey: "transactionStatusChanged" }],
    [event("converted", "pending"), {}, { kind: "keys", titleKey: "transactionUpdate", textKey: "transactionStatusChanged" }],
  ])("%o with %o", (e, preferences, content) => {
    expect(notificationContent(e, preferences)).toStrictEqual(content);
  });
});

describe("observeActivity", () => {
  const list = (...events: Array<[string, string, string]>): WatchedEvent[] =>
    events.map(([id, type, status]) => ({ id, type, status }));

  it("stays silent on the first list, then announces new events and changed statuses in list order", () => {
    const memory = createWatcherMemory();
    watchWallet(memory, "w1");
    expect(observeActivity(memory, list(["a", "sent", "pending"], ["b", "received", "pending"]), enabled)).toStrictEqual([]);
    expect(observeActivity(memory, list(["a", "sent", "pending"], ["b", "received", "pending"]), enabled)).toStrictEqual([]);
    const next = list(["c", "security", "secured"], ["a", "sent", "failed"], ["b", "received", "pending"]);
    expect(observeActivity(memory, next, enabled).map((e) => e.id)).toStrictEqual(["c", "a"]);
    expect(observeActivity(memory, next, enabled)).toStrictEqual([]);
  });

  it("records statuses while notifications are off, so turning them on replays nothing", () => {
    const memory = createWatcherMemory();
    watchWallet(memory, "w1");
    observeActivity(memory, list(["a", "sent", "pending"]), {});
    expect(observeActivity(memory, list(["a", "sent", "completed"], ["b", "received", "pending"]), {})).toStrictEqual([]);
    expect(observeActivity(memory, list(["a", "sent", "completed"], ["b", "received", "pending"]), enabled)).toStrictEqual([]);
    expect(observeActivity(memory, list(["a", "sent", "failed"]), enabled).map((e) => e.id)).toStrictEqual(["a"]);
  });

  it("records a change the preferences refuse, without announcing it later", () => {
    const memory = createWatcherMemory();
    watchWallet(memory, "w1");
    const noCompleted = { ...enabled, completedTransactionNotifications: false };
    observeActivity(memory, list(["r", "received", "pending"]), noCompleted);
    expect(observeActivity(memory, list(["r", "received", "completed"]), noCompleted)).toStrictEqual([]);
    expect(observeActivity(memory, list(["r", "received", "completed"]), enabled)).toStrictEqual([]);
  });

  it("starts with a fresh first list when the wallet changes", () => {
    const memory = createWatcherMemory();
    watchWallet(memory, "w1");
    observeActivity(memory, list(["a", "sent", "pending"]), enabled);
    watchWallet(memory, "w1");
    expect(observeActivity(memory, list(["b", "sent", "pending"]), enabled).map((e) => e.id)).toStrictEqual(["b"]);
    watchWallet(memory, "w2");
    expect(observeActivity(memory, list(["c", "sent", "pending"]), enabled)).toStrictEqual([]);
    expect(memory.statuses.has("a")).toBe(false);
  });
});
