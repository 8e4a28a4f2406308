import { describe, expect, it } from "vitest";
import { CONTACT_ERROR_CODES, type ContactErrorCode, type ContactUnavailableCause } from "./contact-error";
import { contactErrorText, contactsText, contactsTextTables } from "./contacts-text";

const english = contactsTextTables["en-US"]!;

describe("contact texts", () => {
  it("has the 32 keys in English, the error codes among them", () => {
    expect(Object.keys(english)).toHaveLength(32);
    for (const code of CONTACT_ERROR_CODES) expect(english[code]).toBeTruthy();
  });

  it.each(Object.entries(contactsTextTables))("%s has exactly the English keys, none blank", (_, table) => {
    expect(Object.keys(table!).sort()).toStrictEqual(Object.keys(english).sort());
    for (const text of Object.values(table!)) expect(text.trim()).not.toBe("");
  });

  it.each([["en-CA", "Contacts"], ["xx", "Contacts"], ["fr-CA", "Contacts"], ["de", "Kontakte"], ["ar", "جهات الاتصال"]])(
    "%s reads %s as the title",
    (locale, title) => {
      expect(contactsText(locale).title).toBe(title);
    },
  );

  it.each<[string, ContactErrorCode, ContactUnavailableCause | null, string]>([
    ["en-US", "unavailable", "keyring", "Local contacts are unavailable. Please try again. The system keyring is locked or not running: unlock it, then try again."],
    ["en-CA", "unavailable", "diskFull", "Local contacts are unavailable. Please try again. The disk is full: free some space, then try again."],
    ["fr-CA", "unavailable", "damaged", "Les contacts locaux ne sont pas disponibles. Veuillez réessayer. Le fichier du carnet de contacts est endommagé."],
    ["zh-CN", "unavailable", "diskFull", "本地联系人不可用。请重试。磁盘已满：请释放一些空间，然后重试。"],
    ["ja", "unavailable", "damaged", "ローカルの連絡先を利用できません。もう一度お試しください。連絡先ファイルが破損しています。"],
    ["de", "unavailable", null, "Lokale Kontakte sind nicht verfügbar. Bitte versuchen Sie es erneut."],
    // a retry mends neither of these: their sentence stands alone
    [
      "en-US",
      "unavailable",
      "keyMissing",
      "The saved contacts can no longer be opened: their key is gone from the system keyring. Contacts you add from now on are saved in a new contact book.",
    ],
    [
      "de",
      "unavailable",
      "lockedOtherKeyring",
      "Der Schlüssel der Kontakte liegt in einem gesperrten Schlüsselbund, der nicht der Standardschlüsselbund ist. Entsperren Sie diesen Schlüsselbund in der Schlüsselbundverwaltung des Systems, legen Sie ihn wieder als Standard fest und versuchen Sie es dann erneut.",
    ],
    [
      "en-US",
      "unavailable",
      "noDefaultKeyring",
      "The system has no default keyring, so the contacts' key cannot be read. In the system's keyring manager, make the keyring that holds it the default one, then try again.",
    ],
    ["zh-CN", "unavailable", "otherKeyring", "联系人的密钥保存在默认密钥环以外的另一个密钥环中。请在系统的密钥环管理器中将该密钥环重新设为默认，然后重试。"],
    ["en-US", "conflict", null, "Contact changed or already has a different address. Refresh or edit it in Settings."],
  ])("%s reads %s with cause %s as %j", (locale, code, cause, shown) => {
    expect(contactErrorText(contactsText(locale), code, cause)).toBe(shown);
  });
});
