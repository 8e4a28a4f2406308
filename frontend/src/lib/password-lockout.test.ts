import { describe, expect, it } from "vitest";
import { PasswordLockout, passwordFailureKind } from "./password-lockout";

const W = "wallet-w";
const V = "wallet-v";
const WRONG = "vault authentication failed";

/** One native answer as the bridge reports it: a failure, or a success with its value. */
type Step = readonly ["fails", string, Record<string, unknown>] | readonly ["answers", string, Record<string, unknown>, unknown?];
const wrongUnlock = (walletId: string): Step => ["fails", "unlock_wallet", { walletId, password: "x" }];
const unlock = (walletId: string): Step => ["answers", "unlock_wallet", { walletId, password: "x" }, { wallet_id: walletId }];
const wrongExport: Step = ["fails", "export_portable_backup", { vaultPassword: "x" }];
const wrongBackup: Step = ["fails", "import_portable_backup", { backupPassword: "x" }];

describe("the page's account of the password lockout", () => {
  it.each([
    [1, 1],
    [2, 4],
    [3, 9],
    [10, 100],
    [12, 100],
  ])("after %i wrong passwords in a row the wait is %i s", (failures, seconds) => {
    const lockout = new PasswordLockout();
    for (let i = 0; i < failures; i++) lockout.observe(WRONG, 1_000, W);
    expect(lockout.secondsLeft(1_000)).toBe(seconds);
    expect(lockout.secondsLeft(1_000 + seconds * 1000)).toBeUndefined();
  });

  it("counts the coded refusals of the proof flows, not other failures", () => {
    const lockout = new PasswordLockout();
    lockout.observe("security hold is active", 0, W);
    lockout.observe(new Error("invalid signing request"), 0, W);
    expect(lockout.secondsLeft(0)).toBeUndefined();
    lockout.observe("PROFILE_PASSWORD_INCORRECT", 0, W);
    lockout.observe(new Error(WRONG), 0, W);
    expect(lockout.secondsLeft(1_500)).toBe(3);
  });

  // What the page says after the steps (the last a wrong secret): the core's wait (min(n, 10)² s,
  // n the count of what that secret was against) when the page can know it, else nothing.
  it.each<[string, Step[], number | undefined]>([
    ["W's wrong passwords, then W unlocked: W's count starts again", [wrongUnlock(W), wrongUnlock(W), unlock(W), wrongUnlock(W)], 1],
    ["W's wrong passwords, then V unlocked: W's count goes on", [wrongUnlock(W), wrongUnlock(W), unlock(V), wrongUnlock(W)], 9],
    ["W's wrong passwords, then V unlocked: V's own count decides", [wrongUnlock(W), wrongUnlock(W), unlock(V), wrongUnlock(V)], 1],
    ["wrong passwords of W and V, then W unlocked: W's count starts again", [wrongUnlock(W), wrongUnlock(V), unlock(W), wrongUnlock(W)], 1],
    ["wrong passwords of W and V, then W unlocked: V's count goes on", [wrongUnlock(W), wrongUnlock(V), unlock(W), wrongUnlock(V)], 4],
    ["wrong passwords of W and V, both unlocked", [wrongUnlock(W), wrongUnlock(V), unlock(W), unlock(V), wrongUnlock(W)], 1],
    ["a wrong removal password of V, then W unlocked: V's count goes on",
      [["fails", "remove_local_wallet", { walletId: V, password: "x" }], unlock(W), wrongUnlock(V)], 4],
    ["three wrong backup passwords, then W unlocked: the count goes on",
      [wrongBackup, wrongBackup, wrongBackup, unlock(W), wrongBackup], 16],
    ["three wrong backup passwords, then a backup imported: the count starts again",
      [wrongBackup, wrongBackup, wrongBackup, ["answers", "import_portable_backup", {}, { wallet_id: W }], wrongBackup], 1],
    ["a wrong backup password and a wrong recovery key, then a package imported: the count starts again",
      [wrongBackup, ["fails", "import_recovery_package", { recoveryKey: "x" }],
        ["answers", "import_recovery_package", {}, { wallet_id: W }], wrongBackup], 1],
    ["a wrong backup password, then W's: W's own count decides",
      [["fails", "import_portable_backup", { backupPassword: "x" }], wrongUnlock(W)], 1],
    ["a wrong recovery key and W's wrong password, then V unlocked: W's count goes on",
      [["fails", "import_recovery_package", { recoveryKey: "x" }], wrongUnlock(W), unlock(V), wrongUnlock(W)], 4],
    ["the open W's wrong export password (W unlocked before), then W unlocked again: the count starts again",
      [unlock(W), wrongExport, ["answers", "lock_wallet", {}, null], unlock(W), wrongUnlock(W)], 1],
    ["the open W's wrong export password (W read as open), then V unlocked: W's count goes on",
      [["answers", "get_public_wallet_info", {}, { wallet_id: W }], wrongExport, unlock(V), wrongUnlock(W)], 4],
    ["the imported W's wrong export password, then V unlocked: W's count goes on",
      [["answers", "import_portable_backup", {}, { wallet_id: W }], wrongExport, unlock(V), wrongUnlock(W)], 4],
    ["a wrong export password of a wallet the page did not see opened, then W unlocked: W's count starts again",
      [wrongExport, unlock(W), wrongUnlock(W)], 1],
    ["the same, then V's wrong password: the page cannot tell whether the first was V's",
      [wrongExport, unlock(W), wrongUnlock(V)], undefined],
    ["the same, and V unlocked: V's count starts again", [wrongExport, unlock(W), wrongUnlock(V), unlock(V), wrongUnlock(V)], 1],
    ["the same, then ten wrong passwords: the longest wait either way",
      [wrongExport, ...Array.from({ length: 10 }, () => wrongUnlock(V))], 100],
  ])("%s", (_name, steps, seconds) => {
    const lockout = new PasswordLockout();
    for (const [kind, command, args, value] of steps) {
      if (kind === "fails") lockout.refused(command, args, WRONG, 0);
      else lockout.answered(command, args, value);
    }
    expect(lockout.secondsLeft(0)).toBe(seconds);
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
