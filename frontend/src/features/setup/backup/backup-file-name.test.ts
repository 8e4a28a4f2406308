import { describe, expect, it } from "vitest";
import { backupFileName, recoveryPackageFileName } from "./backup-file-name";

describe("backup file names", () => {
  it.each([
    ["My Wallet!", 1700000000123, "my_wallet_-1700000000123.velmorant-wallet-backup.json"],
    ["Savings", 1, "savings-1.velmorant-wallet-backup.json"],
    ["ÉTÉ 2024", 5, "_t__2024-5.velmorant-wallet-backup.json"],
    ["محفظة", 7, "_____-7.velmorant-wallet-backup.json"],
    // one astral character is two UTF-16 units, so two underscores
    ["💰x", 9, "__x-9.velmorant-wallet-backup.json"],
    ["../etc/passwd", 2, "___etc_passwd-2.velmorant-wallet-backup.json"],
  ])("%j at %i → %s", (name, now, expected) => {
    expect(backupFileName(name, now)).toBe(expected);
  });

  it("a recovery package file is named by its time", () => {
    expect(recoveryPackageFileName(42)).toBe("velmorant-recovery-package-42.json");
  });
});
