import { describe, expect, it } from "vitest";
import { ContactError } from "./contact-error";
import {
  canonicalContactAddress,
  contactAddressFor,
  contactNameKey,
  saveAddressToContacts,
  searchContacts,
  upsertContact,
  validateContactForm,
  type Contact,
  type ContactFormValues,
} from "./contact-rules";

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const PRIVATE_2 = "velmo1pllhdmn9m42vcsamx24zrxgs3qrl7ahwv4yt4wl";
const MAIN = "bc1qw508d6qejxtdg4y5r3zarvary0c5xw7kv8f3t4";
const SIGNET = "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";
const LEGACY_MAIN = "1BvBMSEYstWetqTFn5Au4m4GFg7xJaNVN2";

function form(values: Partial<ContactFormValues>): ContactFormValues {
  return { name: "Alice", privateAddress: "", bitcoinAddress: "", network: "mainnet", ...values };
}

function contact(id: string, name: string, values: Partial<Contact> = {}): Contact {
  return { id, name, privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet", ...values };
}

function codeOf(action: () => unknown): string {
  try {
    action();
  } catch (error) {
    return error instanceof ContactError ? error.code : `not a contact error: ${String(error)}`;
  }
  return "no error";
}

describe("contactNameKey", () => {
  it.each([
    ["Ａｌｉｃｅ", "alice"],
    ["  Alice\t", "alice"],
    ["ALICE", "alice"],
    ["ﬁona", "fiona"],
    ["Åsa", "åsa"],
  ])("%j has the key %j", (name, key) => {
    expect(contactNameKey(name)).toBe(key);
  });
});

describe("validateContactForm", () => {
  it.each<[string, Partial<ContactFormValues>, ReturnType<typeof validateContactForm>]>([
    ["a private address only", { privateAddress: PRIVATE },
      { name: "Alice", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" }],
    ["a private address only, whatever the network select showed", { privateAddress: PRIVATE, network: "regtest" },
      { name: "Alice", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" }],
    ["surrounding spaces in the name and addresses", { name: "  Alice  ", privateAddress: ` ${PRIVATE.toUpperCase()} ` },
      { name: "Alice", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" }],
    ["a decomposed name, stored composed", { name: "A\u030Asa", privateAddress: PRIVATE },
      { name: "\u00C5sa", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" }],
    ["a signet address", { bitcoinAddress: SIGNET, network: "signet" },
      { name: "Alice", privateAddress: "", bitcoinAddress: SIGNET, network: "signet" }],
    ["an upper-case regtest address", { bitcoinAddress: REGTEST.toUpperCase(), network: "regtest" },
      { name: "Alice", privateAddress: "", bitcoinAddress: REGTEST, network: "regtest" }],
    ["both addresses", { privateAddress: PRIVATE, bitcoinAddress: LEGACY_MAIN },
      { name: "Alice", privateAddress: PRIVATE, bitcoinAddress: LEGACY_MAIN, network: "mainnet" }],
    ["80 code units", { name: "n".repeat(80), privateAddress: PRIVATE },
      { name: "n".repeat(80), privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" }],
    ["a left-to-right mark", { name: "Alice\u200E", privateAddress: PRIVATE },
      { name: "Alice\u200E", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" }],
    ["no address", {}, "invalid"],
    ["blank addresses", { privateAddress: "  ", bitcoinAddress: " " }, "invalid"],
    ["a blank name", { name: "   ", privateAddress: PRIVATE }, "invalid"],
    ["81 code units", { name: "n".repeat(81), privateAddress: PRIVATE }, "invalid"],
    ["40 astral characters and one more", { name: "😀".repeat(40) + "a", privateAddress: PRIVATE }, "invalid"],
    ["a control character", { name: "Al\u0007ice", privateAddress: PRIVATE }, "invalid"],
    ["a C1 control character", { name: "Al\u0085ice", privateAddress: PRIVATE }, "invalid"],
    ["a right-to-left override", { name: "Al\u202Eice", privateAddress: PRIVATE }, "invalid"],
    ["a directional isolate", { name: "Al\u2067ice", privateAddress: PRIVATE }, "invalid"],
    ["an unknown network", { bitcoinAddress: SIGNET, network: "testnet" }, "invalid"],
    ["an address of another network", { bitcoinAddress: SIGNET, network: "mainnet" }, "invalid"],
    ["a bad private address beside a good Bitcoin one", { privateAddress: "velmo1xyz", bitcoinAddress: MAIN }, "invalid"],
    ["a Bitcoin address in the private field", { privateAddress: MAIN }, "invalid"],
  ])("%s", (_, values, expected) => {
    expect(validateContactForm(form(values))).toStrictEqual(expected);
  });
});

describe("canonicalContactAddress", () => {
  it.each<[string, "private" | "bitcoin", string, string]>([
    [PRIVATE.toUpperCase(), "private", "mainnet", PRIVATE],
    [` ${MAIN.toUpperCase()}`, "bitcoin", "mainnet", MAIN],
    [LEGACY_MAIN, "bitcoin", "mainnet", LEGACY_MAIN],
    [LEGACY_MAIN, "bitcoin", "signet", "invalid"],
    [MAIN, "bitcoin", "none", "invalid"],
    [MAIN, "private", "mainnet", "invalid"],
    ["", "private", "mainnet", "invalid"],
    [`${PRIVATE}-`, "private", "mainnet", "invalid"],
    ["a".repeat(161), "private", "mainnet", "invalid"],
  ])("%s as %s on %s gives %s", (address, kind, network, expected) => {
    expect(canonicalContactAddress(address, kind, network)).toBe(expected);
  });
});

describe("upsertContact", () => {
  const existing = [contact("11111111-1111-4111-8111-111111111111", "Alice"), contact("22222222-2222-4222-8222-222222222222", "Bob")];

  it("adds a contact with a new random id at the end", () => {
    const next = upsertContact(existing, form({ name: " Carol ", privateAddress: PRIVATE }));
    expect(next).toHaveLength(3);
    expect(next.slice(0, 2)).toStrictEqual(existing);
    expect(next[2]).toMatchObject({ name: "Carol", privateAddress: PRIVATE, network: "mainnet" });
    expect(next[2]!.id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(existing).toHaveLength(2);
  });

  it("edits in place, keeping the id, and may keep the contact's own name", () => {
    const next = upsertContact(existing, form({ name: "ALICE", bitcoinAddress: SIGNET, network: "signet" }), existing[0]!.id);
    expect(next[0]).toStrictEqual({ id: existing[0]!.id, name: "ALICE", privateAddress: "", bitcoinAddress: SIGNET, network: "signet" });
    expect(next[1]).toBe(existing[1]);
  });

  it.each<[string, () => unknown, string]>([
    ["a name differing only in case", () => upsertContact(existing, form({ name: "bob", privateAddress: PRIVATE })), "duplicate"],
    ["a name in full-width letters", () => upsertContact(existing, form({ name: "Ｂｏｂ", privateAddress: PRIVATE })), "duplicate"],
    ["an edit taking another's name", () => upsertContact(existing, form({ name: "Bob", privateAddress: PRIVATE }), existing[0]!.id), "duplicate"],
    ["an edit of a contact no longer there", () =>
      upsertContact(existing, form({ name: "Zed", privateAddress: PRIVATE }), "33333333-3333-4333-8333-333333333333"), "conflict"],
    ["an invalid form", () => upsertContact(existing, form({ name: "Zed" })), "invalid"],
  ])("refuses %s", (_, action, code) => {
    expect(codeOf(action)).toBe(code);
  });

  it("refuses the 501st contact but still edits a full book", () => {
    const full = Array.from({ length: 500 }, (_, i) =>
      contact(`00000000-0000-4000-8000-${i.toString().padStart(12, "0")}`, `Contact ${i}`),
    );
    expect(codeOf(() => upsertContact(full, form({ name: "One more", privateAddress: PRIVATE })))).toBe("unavailable");
    expect(upsertContact(full, form({ name: "Renamed", privateAddress: PRIVATE }), full[499]!.id)[499]!.name).toBe("Renamed");
  });
});

describe("saveAddressToContacts", () => {
  const alice = contact("11111111-1111-4111-8111-111111111111", "Alice", { privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" });
  const bob = contact("22222222-2222-4222-8222-222222222222", "Bob", { privateAddress: "", bitcoinAddress: SIGNET, network: "signet" });
  const book = [alice, bob];

  it.each<[string, () => Contact[], Partial<Contact> & { index: number }]>([
    ["a new name with a private address", () => saveAddressToContacts(book, "Carol", PRIVATE.toUpperCase(), "private", "mainnet"),
      { index: 2, name: "Carol", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" }],
    ["a new name with a regtest address", () => saveAddressToContacts(book, "Carol", REGTEST, "bitcoin", "regtest"),
      { index: 2, name: "Carol", privateAddress: "", bitcoinAddress: REGTEST, network: "regtest" }],
    ["a Bitcoin address for a contact with none", () => saveAddressToContacts(book, "alice", MAIN, "bitcoin", "mainnet"),
      { index: 0, id: alice.id, name: "Alice", privateAddress: PRIVATE, bitcoinAddress: MAIN, network: "mainnet" }],
    ["a private address for a contact with none", () => saveAddressToContacts(book, "BOB", PRIVATE, "private", "signet"),
      { index: 1, id: bob.id, name: "Bob", privateAddress: PRIVATE, bitcoinAddress: SIGNET, network: "signet" }],
    ["the address the contact already holds", () => saveAddressToContacts(book, "Bob", SIGNET, "bitcoin", "signet"),
      { index: 1, id: bob.id, bitcoinAddress: SIGNET, network: "signet" }],
  ])("saves %s", (_, action, { index, ...expected }) => {
    expect(action()[index]).toMatchObject(expected);
  });

  it.each<[string, () => unknown, string]>([
    ["another private address", () => saveAddressToContacts(book, "Alice", PRIVATE_2, "private", "mainnet"), "conflict"],
    ["a Bitcoin address on another network", () => saveAddressToContacts(book, "Bob", REGTEST, "bitcoin", "regtest"), "conflict"],
    ["another Bitcoin address", () =>
      saveAddressToContacts(book, "Bob", "tb1qrp33g0q5c5txsp9arysrx4k6zdkfs4nce4xj0gdcccefvpysxf3q0sl5k7", "bitcoin", "signet"), "conflict"],
    ["an address that does not fit the network", () => saveAddressToContacts(book, "Carol", MAIN, "bitcoin", "signet"), "invalid"],
    ["a blank name", () => saveAddressToContacts(book, "  ", PRIVATE, "private", "mainnet"), "invalid"],
  ])("refuses %s", (_, action, code) => {
    expect(codeOf(action)).toBe(code);
  });
});

describe("contactAddressFor and searchContacts", () => {
  const list = [
    contact("11111111-1111-4111-8111-111111111111", "émile", { bitcoinAddress: SIGNET, network: "signet" }),
    contact("22222222-2222-4222-8222-222222222222", "Zoë"),
    contact("33333333-3333-4333-8333-333333333333", "Adam"),
  ];

  it.each<[number, "private" | "bitcoin", string | null, string]>([
    [0, "private", null, PRIVATE],
    [0, "bitcoin", "signet", SIGNET],
    [0, "bitcoin", "mainnet", ""],
    [0, "bitcoin", null, ""],
    [1, "bitcoin", "mainnet", ""],
  ])("contact %i, kind %s on %s gives %j", (index, kind, network, expected) => {
    expect(contactAddressFor(list[index]!, kind, network)).toBe(expected);
  });

  it.each<[string, string[]]>([
    ["", ["Adam", "émile", "Zoë"]],
    ["  ", ["Adam", "émile", "Zoë"]],
    ["Ｅ", ["émile"]],
    ["ZO", ["Zoë"]],
    ["x", []],
  ])("search %j finds %j in collation order", (query, names) => {
    expect(searchContacts(list, query, "en-US").map((c) => c.name)).toStrictEqual(names);
  });
});
