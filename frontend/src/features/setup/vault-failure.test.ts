// The native failures of the vault and the keyring as the setup page tells them: each keyring
// that stands in the way by what is true of it, and a damaged vault with its folder apart from
// the sentence.

import { describe, expect, it } from "vitest";
import { loadLocaleTables } from "../../i18n/registry";
import { setupText, type SetupTextParams } from "../../i18n/setup-text";
import type { SetupKey } from "../../i18n/setup-text-en";
import { setupFailureText, vaultFailureFolder, vaultFailureKind } from "./vault-failure";

const english = (key: SetupKey, params?: SetupTextParams) => setupText("en-US", key, params);

describe("vault and keyring failures", () => {
  it.each<[string, string | undefined, string]>([
    ["local operating-system protection is unavailable", "keyring-locked", "the system keyring must be unlocked"],
    ["local operating-system protection is unavailable: there is no default keyring", "keyring-no-default", "The system has no default keyring"],
    [
      "local operating-system protection is unavailable: the key is in a locked keyring other than the default one",
      "keyring-locked-other",
      "in a locked keyring other than the default one",
    ],
    [
      "this wallet's key is in a keyring other than the default one; make that keyring the default again to open the wallet",
      "keyring-not-default",
      "Make that keyring the default again",
    ],
    [
      "this wallet's key is missing from the operating-system keyring; restore the wallet from its recovery words",
      "key-missing",
      "Restore the wallet from its recovery words.",
    ],
    ["vault authentication failed", undefined, "vault authentication failed"],
  ])("%j is %s, told as a page text", (native, kind, told) => {
    expect(vaultFailureKind(native)).toBe(kind);
    expect(setupFailureText(english, native)).toContain(told);
    if (kind !== undefined) expect(setupFailureText(english, native)).not.toContain(native);
  });

  it.each(["ar", "fa", "de", "vi"] as const)("%s tells each keyring cause in its own words", async (locale) => {
    await loadLocaleTables(locale);
    const lookup = (key: SetupKey) => setupText(locale, key);
    const keys: SetupKey[] = ["keyringLocked", "keyringLockedOther", "keyringNoDefault", "keyringNotDefault", "keyringKeyMissing"];
    const texts = keys.map(lookup);
    expect(new Set(texts).size).toBe(texts.length);
    for (const key of keys) expect(lookup(key)).not.toBe(english(key));
    expect(setupFailureText(lookup, "this wallet's key is missing from the operating-system keyring; restore the wallet from its recovery words")).toBe(
      lookup("keyringKeyMissing"),
    );
  });

  it("shows a damaged vault's folder apart from the sentence, once it is known", () => {
    const damaged = "serialization error: EOF while parsing a string at line 1 column 120";
    const folder = "/home/ana/.local/share/systems.quorvast.velmorant";
    const sentence = setupFailureText(english, damaged, folder);
    expect(sentence).toContain("the Velmorant data folder (shown below)");
    expect(sentence).not.toContain("/");
    expect(vaultFailureFolder(damaged, folder)).toBe(folder);
    expect(vaultFailureFolder(damaged, null)).toBeNull();
    expect(vaultFailureFolder("local operating-system protection is unavailable", folder)).toBeNull();
    expect(setupFailureText(english, damaged)).not.toContain("shown below");
  });
});
