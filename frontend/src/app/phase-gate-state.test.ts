import { describe, expect, it } from "vitest";
import {
  INITIAL_PHASE_GATE_STATE,
  browserState,
  checkingState,
  failedState,
  gateRedirect,
  phaseGateView,
  settledState,
  type PhaseGateState,
} from "./phase-gate-state";
import type { WalletPhase } from "./wallet-phase";

const settled = (phase: WalletPhase, path: string, generation: number, hasWallets = true): PhaseGateState =>
  settledState({ phase, hasWallets, authError: phase === "authentication-failed" ? "nope" : "" }, path, generation);

describe("what the wallet-phase gate draws", () => {
  it.each([
    ["initial record", INITIAL_PHASE_GATE_STATE, "/", 0, "spinner"],
    ["check running", checkingState(settled("ready", "/", 1), "/send", 2), "/send", 2, "spinner"],
    ["ready", settled("ready", "/", 3), "/", 3, "children"],
    ["hold", settled("security-hold", "/", 3), "/", 3, "hold"],
    ["hold on a setup route", settled("security-hold", "/wallet-setup", 3), "/wallet-setup", 3, "children"],
    ["failure card", settled("authentication-failed", "/send", 1), "/send", 1, "failure"],
    ["native failure", failedState("security core unavailable", "/", 1), "/", 1, "failure"],
    ["native failure on setup", failedState("security core unavailable", "/wallet-setup", 1), "/wallet-setup", 1, "children"],
    ["no wallet waits for the redirect", settled("no-wallet", "/", 1, false), "/", 1, "spinner"],
    ["no wallet on setup", settled("no-wallet", "/wallet-setup", 1, false), "/wallet-setup", 1, "children"],
    ["locked waits for the redirect", settled("unlock-required", "/send", 1), "/send", 1, "spinner"],
    ["authenticator waits", settled("authenticator-required", "/", 1), "/", 1, "spinner"],
    ["browser outside setup", browserState("/", 1), "/", 1, "spinner"],
    ["browser on setup", browserState("/wallet-setup", 1), "/wallet-setup", 1, "children"],
    ["settled for the old path", settled("ready", "/", 1), "/send", 1, "spinner"],
    ["settled by an older check", settled("ready", "/send", 1), "/send", 2, "spinner"],
  ] as const)("%s", (_name, state, path, newest, view) => {
    expect(phaseGateView(state, path, newest)).toBe(view);
  });
});

describe("where a settled check navigates", () => {
  it.each([
    ["no wallet at /", settled("no-wallet", "/", 1, false), "/", 1, "/wallet-setup"],
    ["locked at /send", settled("unlock-required", "/send", 1), "/send", 1, "/wallet-setup"],
    ["ready", settled("ready", "/", 1), "/", 1, undefined],
    ["browser at /send", browserState("/send", 1), "/send", 1, "/wallet-setup"],
    ["browser on setup", browserState("/wallet-setup/authenticator", 1), "/wallet-setup/authenticator", 1, undefined],
    // Two quick navigations: the first check's late result belongs to neither the path nor the number.
    ["late result of an earlier path", settled("no-wallet", "/receive", 1, false), "/activity", 2, undefined],
    ["not settled", checkingState(INITIAL_PHASE_GATE_STATE, "/", 1), "/", 1, undefined],
  ] as const)("%s", (_name, state, path, newest, target) => {
    expect(gateRedirect(state, path, newest)).toBe(target);
  });
});
