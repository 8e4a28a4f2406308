import { describe, expect, it } from "vitest";
import { CONTACT_ERROR_CODES } from "./contact-error";
import { contactsText, contactsTextTables } from "./contacts-text";

const english = contactsTextTables["en-US"]!;

describe("contact texts", () => {
  it("has the 24 keys in English, the error codes among them", () => {
    expect(Object.keys(english)).toHaveLength(24);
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
});
