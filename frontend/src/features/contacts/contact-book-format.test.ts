import { describe, expect, it } from "vitest";
import { ContactError } from "./contact-error";
import { contactListJson, parseContactBook, sameContacts } from "./contact-book-format";

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const SIGNET = "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx";
const REVISION = "ab".repeat(32);

function entry(i: number, values: Record<string, unknown> = {}): Record<string, unknown> {
  return {
    id: `00000000-0000-4000-8000-${i.toString().padStart(12, "0")}`,
    name: `Contact ${i}`,
    privateAddress: PRIVATE,
    bitcoinAddress: "",
    network: "mainnet",
    ...values,
  };
}

function bookText(contacts: unknown, revision: unknown = REVISION): string {
  return JSON.stringify({ contacts, revision });
}

function failure(text: unknown): string {
  try {
    parseContactBook(text);
  } catch (error) {
    return error instanceof ContactError ? error.code : String(error);
  }
  return "accepted";
}

describe("parseContactBook", () => {
  it("reads a book and keeps each contact's cleaned form with its id", () => {
    const book = parseContactBook(
      bookText([
        entry(1, { id: "ABCDEF01-2345-4789-ABCD-EF0123456789", bitcoinAddress: SIGNET.toUpperCase(), network: "signet" }),
        entry(2, { name: "Bob", privateAddress: PRIVATE, network: "regtest" }),
      ]),
    );
    expect(book).toStrictEqual({
      revision: REVISION,
      contacts: [
        { id: "ABCDEF01-2345-4789-ABCD-EF0123456789", name: "Contact 1", privateAddress: PRIVATE, bitcoinAddress: SIGNET, network: "signet" },
        { id: "00000000-0000-4000-8000-000000000002", name: "Bob", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" },
      ],
    });
  });

  it("reads the empty book the native side answers before its first write, and 500 contacts", () => {
    expect(parseContactBook(bookText([], null))).toStrictEqual({ contacts: [], revision: null });
    expect(parseContactBook(bookText(Array.from({ length: 500 }, (_, i) => entry(i)))).contacts).toHaveLength(500);
  });

  it.each<[string, unknown]>([
    ["501 contacts", bookText(Array.from({ length: 501 }, (_, i) => entry(i)))],
    ["a null revision with contacts", bookText([entry(1)], null)],
    ["a revision in upper case", bookText([], REVISION.toUpperCase())],
    ["a revision of 63 characters", bookText([], REVISION.slice(1))],
    ["a missing revision", JSON.stringify({ contacts: [] })],
    ["a duplicate id", bookText([entry(1), entry(1, { name: "Other" })])],
    ["a duplicate name key", bookText([entry(1, { name: "Alice" }), entry(2, { name: "ＡＬＩＣＥ" })])],
    ["an id that is not a UUID", bookText([entry(1, { id: "not-a-uuid" })])],
    ["a name that is not text", bookText([entry(1, { name: 7 })])],
    ["a missing address member", bookText([{ ...entry(1), bitcoinAddress: undefined }])],
    ["a contact without an address", bookText([entry(1, { privateAddress: "" })])],
    ["a Bitcoin address of another network", bookText([entry(1, { bitcoinAddress: SIGNET, network: "mainnet" })])],
    ["contacts that are not a list", bookText({ 0: entry(1) })],
    ["a list instead of a book", JSON.stringify([entry(1)])],
    ["text that is not JSON", "{"],
    ["an answer that is not text", { contacts: [], revision: null }],
  ])("refuses %s as unavailable", (_, text) => {
    expect(failure(text)).toBe("unavailable");
  });
});

describe("contactListJson and sameContacts", () => {
  it("writes the members in the native order and nothing else", () => {
    const contact = { network: "mainnet" as const, bitcoinAddress: "", privateAddress: PRIVATE, name: "A", id: "x", extra: 1 };
    expect(contactListJson([contact])).toBe(
      `[{"id":"x","name":"A","privateAddress":"${PRIVATE}","bitcoinAddress":"","network":"mainnet"}]`,
    );
  });

  it("compares member for member and in order", () => {
    const a = parseContactBook(bookText([entry(1), entry(2)])).contacts;
    const b = parseContactBook(bookText([entry(2), entry(1)])).contacts;
    expect(sameContacts(a, a.map((c) => ({ ...c })))).toBe(true);
    expect(sameContacts(a, b)).toBe(false);
    expect(sameContacts(a, [a[0]!])).toBe(false);
    expect(sameContacts(a, [a[0]!, { ...a[1]!, name: "Changed" }])).toBe(false);
  });
});
