import { describe, expect, it } from "vitest";
import { selectScreen, sendMode, type ScreenFacts } from "./screen-selection";

const idle: ScreenFacts = {
  recoveryOnly: false,
  hasForegroundPayment: false,
  hasStatusText: false,
  hasBroadcastReceipt: false,
  hasCompletedReceipt: false,
  hasSuccessReceipt: false,
  resumeMode: false,
  openedOriginalLoading: false,
  loading: false,
  pendingRouteCard: false,
  watchOnly: false,
  checking: false,
  authorizing: false,
  submitting: false,
};

describe("send screen selection", () => {
  it.each<[string, Partial<ScreenFacts>, string, string]>([
    ["nothing pending", {}, "normal", "form"],
    ["a foreground payment", { hasForegroundPayment: true }, "status", "status"],
    ["a foreground payment while checking", { hasForegroundPayment: true, checking: true }, "status", "loading"],
    ["a foreground payment in resume mode", { hasForegroundPayment: true, resumeMode: true }, "normal", "form"],
    ["a submission", { loading: true, hasForegroundPayment: true }, "status", "loading"],
    ["a pending route card", { hasForegroundPayment: true, pendingRouteCard: true }, "status", "pendingRoute"],
    ["a broadcast receipt", { hasForegroundPayment: true, hasBroadcastReceipt: true }, "receipt", "broadcastReceipt"],
    ["a success receipt", { hasSuccessReceipt: true, hasCompletedReceipt: true }, "receipt", "successReceipt"],
    ["a watch-only wallet", { watchOnly: true }, "normal", "watchOnly"],
    ["recovery-only with nothing pending", { recoveryOnly: true }, "unavailable", "restricted"],
    ["recovery-only with an idle private payment", { recoveryOnly: true, hasForegroundPayment: true }, "status", "status"],
    ["recovery-only with only a status text", { recoveryOnly: true, hasStatusText: true }, "status", "status"],
    ["recovery-only with a broadcast receipt", { recoveryOnly: true, hasBroadcastReceipt: true }, "receipt", "broadcastReceipt"],
    ["recovery-only in resume mode", { recoveryOnly: true, hasForegroundPayment: true, resumeMode: true }, "status", "status"],
    ["an opened original awaiting its first check", { openedOriginalLoading: true, hasForegroundPayment: true }, "status", "loading"],
  ])("%s: mode %s, screen %s", (_name, facts, mode, screen) => {
    const f = { ...idle, ...facts };
    expect(sendMode(f)).toBe(mode);
    expect(selectScreen(f)).toBe(screen);
  });
});
