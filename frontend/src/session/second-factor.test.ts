import { describe, expect, it } from "vitest";
import { authenticatorUri, isBackupCode, isBackupCodeList, isTotpCode, normalizeSetupKey } from "./second-factor";

const HEX32 = (n: number) => n.toString(16).toUpperCase().padStart(32, "0");

describe("second factor values", () => {
  it.each([
    ["123456", true],
    ["12345", false],
    ["12345a", false],
    ["１２３４５６", false],
  ])("TOTP code %s: %s", (code, valid) => {
    expect(isTotpCode(code)).toBe(valid);
  });

  it.each([
    ["0123456789", true],
    ["abcdefABCD", true],
    [HEX32(7), true],
    ["0123456789A", false],
    ["G123456789", false],
  ])("backup code %s: %s", (code, valid) => {
    expect(isBackupCode(code)).toBe(valid);
  });

  it.each<[string, unknown, boolean]>([
    ["ten distinct upper-case codes", Array.from({ length: 10 }, (_, i) => HEX32(i)), true],
    ["nine codes", Array.from({ length: 9 }, (_, i) => HEX32(i)), false],
    ["a repeated code", [...Array.from({ length: 9 }, (_, i) => HEX32(i)), HEX32(0)], false],
    ["a lower-case code", [...Array.from({ length: 9 }, (_, i) => HEX32(i)), "abcdef0123"], false],
    ["not a list", "codes", false],
  ])("a backup code list of %s is valid: %s", (_, list, valid) => {
    expect(isBackupCodeList(list)).toBe(valid);
  });

  it.each([
    ["jbsw y3dp-ehpk 3pxp==", "JBSWY3DPEHPK3PXP"],
    ["JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP", "JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP"],
  ])("normalises the setup key %s", (secret, key) => {
    expect(normalizeSetupKey(secret)).toBe(key);
  });

  it.each(["JBSWY3DPEHPK3PX", "JBSWY3DPEHPK3PX1", "A".repeat(129), 42])("refuses the setup key %s", (secret) => {
    expect(() => normalizeSetupKey(secret)).toThrow("The server returned an invalid Authenticator setup key.");
  });

  it("builds the authenticator URI with encoded parts", () => {
    expect(authenticatorUri("jbswy3dpehpk3pxp", " Velmorant ", "customer")).toBe(
      "otpauth://totp/Velmorant:customer?secret=JBSWY3DPEHPK3PXP&issuer=Velmorant&algorithm=SHA1&digits=6&period=30",
    );
    expect(authenticatorUri("JBSWY3DPEHPK3PXP", "A B", "c:d")).toContain("otpauth://totp/A%20B:c%3Ad?");
    expect(() => authenticatorUri("JBSWY3DPEHPK3PXP", " ", "customer")).toThrow("Authenticator account and issuer are required.");
  });
});
