import { describe, expect, it } from "vitest";
import { AUTHENTICATOR_LABEL_REQUIRED, INVALID_SETUP_KEY } from "../../session/second-factor";
import {
  isBackupCodeList,
  isValidCode,
  normalizeCodeInput,
  normalizeSetupKey,
  authenticatorUri,
} from "./totp-format";

const hex10 = (n: number): string => n.toString(16).toUpperCase().padStart(10, "0");
const tenCodes = Array.from({ length: 10 }, (_, i) => hex10(0xabc0000000 + i));

describe("code input", () => {
  it.each([
    ["12 34-56", false, "123456"],
    ["1234567", false, "123456"],
    ["abc", false, ""],
    ["0a1b2c3d4e", true, "0A1B2C3D4E"],
    ["0a1b-2c3d 4e", true, "0A1B2C3D4E"],
    ["xyz123", true, "123"],
    ["f".repeat(40), true, "F".repeat(32)],
  ])("%j in backup mode %s is kept as %j", (text, backupMode, kept) => {
    expect(normalizeCodeInput(text, backupMode)).toBe(kept);
  });

  it.each([
    ["123456", false, true],
    ["12345", false, false],
    ["1234567", false, false],
    ["12345a", false, false],
    ["0a1b2c3d4e", true, true],
    ["0A1B2C3D4E", true, true],
    ["0a1b2c3d4e5", true, false],
    ["0a1b2c3d4", true, false],
    ["a".repeat(32), true, true],
    ["a".repeat(31), true, false],
    ["0a1b2c3d4g", true, false],
    ["123456", true, false],
  ])("%j in backup mode %s is valid: %s", (text, backupMode, valid) => {
    expect(isValidCode(text, backupMode)).toBe(valid);
  });
});

describe("setup key", () => {
  it.each([
    ["JBSWY3DPEHPK3PXP", "JBSWY3DPEHPK3PXP"],
    ["jbsw y3dp-ehpk 3pxp", "JBSWY3DPEHPK3PXP"],
    ["JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PX=", "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PX"],
    ["\tjbswy3dpehpk3pxp==\n", "JBSWY3DPEHPK3PXP"],
    ["A".repeat(128), "A".repeat(128)],
  ])("%j is normalised to %j", (secret, key) => {
    expect(normalizeSetupKey(secret)).toBe(key);
  });

  it.each([
    ["15 characters", "JBSWY3DPEHPK3PX"],
    ["129 characters", "A".repeat(129)],
    ["outside the base32 alphabet", "JBSWY3DPEHPK3PX1"],
    ["padding inside", "JBSWY3DP=EHPK3PXP"],
    ["empty", ""],
    ["missing", undefined],
    ["not a text", 1234567890123456],
  ])("refuses a key %s", (_name, secret) => {
    expect(() => normalizeSetupKey(secret)).toThrow(INVALID_SETUP_KEY);
  });
});

describe("otpauth URI", () => {
  it("names the issuer and account and encodes each part", () => {
    expect(authenticatorUri("JBSWY3DPEHPK3PXP")).toBe(
      "otpauth://totp/Velmorant:customer?secret=JBSWY3DPEHPK3PXP&issuer=Velmorant&algorithm=SHA1&digits=6&period=30",
    );
    expect(authenticatorUri("JBSWY3DPEHPK3PXP", " A&B ", "c d")).toBe(
      "otpauth://totp/A%26B:c%20d?secret=JBSWY3DPEHPK3PXP&issuer=A%26B&algorithm=SHA1&digits=6&period=30",
    );
  });

  it.each([["", "customer"], ["Velmorant", "  "]])("refuses issuer %j with account %j", (issuer, account) => {
    expect(() => authenticatorUri("JBSWY3DPEHPK3PXP", issuer, account)).toThrow(AUTHENTICATOR_LABEL_REQUIRED);
  });
});

describe("backup code list", () => {
  it.each([
    ["ten upper-case codes of 10 characters", tenCodes, true],
    ["ten codes of 32 characters", tenCodes.map((code) => code.repeat(4).slice(0, 32)), true],
    ["a lower-case letter", [tenCodes[0]!.toLowerCase(), ...tenCodes.slice(1)], false],
    ["only nine codes", tenCodes.slice(0, 9), false],
    ["eleven codes", [...tenCodes, hex10(1)], false],
    ["a duplicate", [...tenCodes.slice(0, 9), tenCodes[0]], false],
    ["a code of 11 characters", [tenCodes[0] + "A", ...tenCodes.slice(1)], false],
    ["a number among them", [1, ...tenCodes.slice(1)], false],
    ["no list", "ABCDEF0123", false],
  ])("%s: valid %s", (_name, codes, valid) => {
    expect(isBackupCodeList(codes)).toBe(valid);
  });
});
