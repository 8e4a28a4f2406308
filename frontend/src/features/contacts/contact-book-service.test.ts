import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeDesktop } from "../../testing/fake-desktop";
import { ContactError } from "./contact-error";
import type { ContactBookService } from "./contact-book-service";
import type { ContactBook } from "./contact-book-format";
import { upsertContact, type ContactFormValues } from "./contact-rules";
import { createContactBookHarness } from "./testing/contact-book-harness";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { DEVICE_PUBLIC_KEY, KEY_MISSING, LOCAL_WALLET_ID, SERVER_WALLET_ID, type FakeNativeBook } from "./testing/fake-native-book";
import { readLegacyRecordRaw, writeLegacyRecord } from "./testing/legacy-record";

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const SIGNET = "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx";

const legacyContacts = [
  { id: "11111111-1111-4111-8111-111111111111", name: "Alice", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" },
  { id: "22222222-2222-4222-8222-222222222222", name: "Bob", privateAddress: "", bitcoinAddress: SIGNET, network: "signet" },
];

let native: FakeNativeBook;
let session: { identity: string | null };
let storage: { factory: IDBFactory | undefined };
let service: ContactBookService;

beforeEach(() => {
  ({ native, session, storage, service } = createContactBookHarness());
});

afterEach(() => vi.unstubAllGlobals());

function form(name: string): ContactFormValues {
  return { name, privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" };
}

async function codeOf(promise: Promise<unknown>): Promise<string> {
  try {
    await promise;
  } catch (error) {
    return error instanceof ContactError ? error.code : `not a contact error: ${String(error)}`;
  }
  return "succeeded";
}

describe("loading and changing the native book", () => {
  it("loads an empty book, adds a contact and reads it back", async () => {
    const empty = await service.loadContactBook(SERVER_WALLET_ID);
    expect(empty).toStrictEqual({ contacts: [], revision: null });
    const written = await service.changeContactBook(SERVER_WALLET_ID, empty, upsertContact(empty.contacts, form("Alice")));
    expect(written.revision).toMatch(/^[0-9a-f]{64}$/);
    expect(written.contacts.map((c) => c.name)).toStrictEqual(["Alice"]);
    expect(await service.loadContactBook(SERVER_WALLET_ID)).toStrictEqual(written);
  });

  it("gives conflict for a change based on a stale read, and writes nothing", async () => {
    const read = await service.loadContactBook(SERVER_WALLET_ID);
    const other = native.put(legacyContacts);
    const writes = native.calls.filter((c) => c === "write_contacts_v2").length;
    expect(await codeOf(service.changeContactBook(SERVER_WALLET_ID, read, upsertContact(read.contacts, form("Carol"))))).toBe("conflict");
    expect(native.calls.filter((c) => c === "write_contacts_v2")).toHaveLength(writes);
    expect(native.stored()!.revision).toBe(other);
  });

  it("runs two concurrent changes one after the other: the second, based on the same read, conflicts", async () => {
    const read = await service.loadContactBook(SERVER_WALLET_ID);
    native.calls.length = 0;
    const first = service.changeContactBook(SERVER_WALLET_ID, read, upsertContact(read.contacts, form("Alice")));
    const second = service.changeContactBook(SERVER_WALLET_ID, read, upsertContact(read.contacts, form("Bob")));
    const [a, b] = await Promise.allSettled([first, second]);
    expect(a.status).toBe("fulfilled");
    expect(b.status === "rejected" && (b.reason as ContactError).code).toBe("conflict");
    // The second operation's first native call comes after the first one's write.
    const write = native.calls.indexOf("write_contacts_v2");
    expect(native.calls.lastIndexOf("write_contacts_v2")).toBe(write);
    const firstRead = native.calls.indexOf("read_contacts_v2");
    expect(native.calls.indexOf("read_contacts_v2", firstRead + 1)).toBeGreaterThan(write);
    expect(native.stored()!.contacts).toHaveLength(1);
  });

  it("keeps the chain going after a failed operation", async () => {
    native.before = (command) => {
      if (command === "read_contacts_v2") throw "busy";
    };
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("unavailable");
    native.before = () => {};
    expect(await service.loadContactBook(SERVER_WALLET_ID)).toStrictEqual({ contacts: [], revision: null });
  });

  it.each<[string, string]>([
    ["conflict", "conflict"],
    ["invalid", "invalid"],
    ["unavailable", "unavailable"],
    ["security core unavailable", "unavailable"],
  ])("maps the native failure %j to %s", async (text, code) => {
    const read = await service.loadContactBook(SERVER_WALLET_ID);
    native.before = (command) => {
      if (command === "write_contacts_v2") throw text;
    };
    expect(await codeOf(service.changeContactBook(SERVER_WALLET_ID, read, upsertContact(read.contacts, form("A"))))).toBe(code);
  });

  // The stand-in answers as the native store does: only a book whose key no keyring holds is set
  // aside by a write that expects no book; any other unreadable book stays, and the write fails.
  it.each<[string, boolean]>([
    [KEY_MISSING, true],
    ["unavailable: the contact book's key is in a keyring other than the default one", false],
    ["unavailable: local operating-system protection is unavailable", false],
    ["unavailable: the contact book file is damaged", false],
  ])("the native book unreadable with %j is set aside by a write that expects none: %s", async (failure, setAside) => {
    native.put([]);
    native.unreadable = failure;
    const write = nativeWallet.writeContactsV2(LOCAL_WALLET_ID, SERVER_WALLET_ID, DEVICE_PUBLIC_KEY, null, "[]");
    if (setAside) await write;
    else await expect(write).rejects.toBe(failure);
    expect(native.setAside).toHaveLength(setAside ? 1 : 0);
  });

  it("starts a new book in place of one whose key is gone, and only from an empty book with no revision", async () => {
    const stale = await service.loadContactBook(SERVER_WALLET_ID);
    const older = await service.changeContactBook(SERVER_WALLET_ID, stale, upsertContact(stale.contacts, form("Zed")));
    native.unreadable = KEY_MISSING;
    const failed = await service.loadContactBook(SERVER_WALLET_ID).catch((reason: unknown) => reason);
    expect(failed).toMatchObject({ code: "unavailable", causeKind: "keyMissing" });
    // a change based on the book read before is refused: it would carry that book's contacts over
    expect(await codeOf(service.changeContactBook(SERVER_WALLET_ID, older, upsertContact(older.contacts, form("Alice"))))).toBe("unavailable");
    expect(native.setAside).toStrictEqual([]);
    const fresh = { contacts: [], revision: null };
    const written = await service.changeContactBook(SERVER_WALLET_ID, fresh, upsertContact([], form("Alice")));
    expect(written.contacts.map((c) => c.name)).toStrictEqual(["Alice"]);
    expect(native.setAside).toHaveLength(1);
    expect(await service.loadContactBook(SERVER_WALLET_ID)).toStrictEqual(written);
  });

  it("refuses a new list that breaks the book's rules without writing", async () => {
    const read = await service.loadContactBook(SERVER_WALLET_ID);
    const list = upsertContact(read.contacts, form("Alice"));
    const twice = [...list, { ...list[0]!, name: "Other" }];
    expect(await codeOf(service.changeContactBook(SERVER_WALLET_ID, read, twice))).toBe("unavailable");
    expect(native.calls).not.toContain("write_contacts_v2");
  });
});

describe("the identity guard and the context checks", () => {
  it.each<[string, () => void]>([
    ["no session", () => (session.identity = null)],
    ["another session", () => (session.identity = "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f")],
    ["a page outside the desktop window", () => installFakeDesktop({ href: "https://wallet.example.com/" })],
  ])("refuses with %s before any native call", async (_, arrange) => {
    arrange();
    native.calls.length = 0;
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("unavailable");
    expect(native.calls).toStrictEqual([]);
  });

  it.each<[string, (wallet: FakeNativeBook["wallet"]) => void]>([
    ["a watch-only wallet", (w) => (w.wallet_kind = "watch_only")],
    ["a wallet that cannot bind a service account", (w) => (w.can_bind_server = false)],
  ])("refuses %s", async (_, change) => {
    change(native.wallet);
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("unavailable");
    expect(native.calls).not.toContain("read_contacts_v2");
  });

  it.each<[string, () => void]>([
    ["the wallet is switched", () => (native.wallet.wallet_id = "ffffffffffffffffffffffffffffffff")],
    ["the device key changes", () => (native.wallet.device_public_key = "e".repeat(64))],
    ["the session changes", () => (session.identity = "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f")],
  ])("fails a write as unavailable when %s during the native read", async (_, change) => {
    const read = await service.loadContactBook(SERVER_WALLET_ID);
    native.before = (command) => {
      if (command === "read_contacts_v2") change();
    };
    expect(await codeOf(service.changeContactBook(SERVER_WALLET_ID, read, upsertContact(read.contacts, form("A"))))).toBe(
      "unavailable",
    );
    expect(native.calls).not.toContain("write_contacts_v2");
  });
});

describe("moving contacts of earlier versions into the native book", () => {
  it("copies them into an empty native book, verifies them and deletes the record once", async () => {
    await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, legacyContacts);
    const book = await service.loadContactBook(SERVER_WALLET_ID);
    expect(book.contacts).toStrictEqual(legacyContacts);
    expect(book.revision).toBe(native.stored()!.revision);
    expect(await readLegacyRecordRaw(storage.factory!, SERVER_WALLET_ID)).toBeUndefined();
    native.calls.length = 0;
    expect(await service.loadContactBook(SERVER_WALLET_ID)).toStrictEqual(book);
    expect(native.calls).not.toContain("write_contacts_v2");
  });

  it("only deletes the record when the native book already holds exactly those contacts", async () => {
    const revision = native.put(legacyContacts);
    await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, legacyContacts);
    const book = await service.loadContactBook(SERVER_WALLET_ID);
    expect(book.revision).toBe(revision);
    expect(native.calls).not.toContain("write_contacts_v2");
    expect(await readLegacyRecordRaw(storage.factory!, SERVER_WALLET_ID)).toBeUndefined();
  });

  it("gives conflict and keeps the record when the native book holds other contacts", async () => {
    native.put([legacyContacts[0]]);
    await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, legacyContacts);
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("conflict");
    expect(await readLegacyRecordRaw(storage.factory!, SERVER_WALLET_ID)).toBeDefined();
  });

  it("runs the migration before a change too, and the change then needs a fresh read", async () => {
    const read = await service.loadContactBook(SERVER_WALLET_ID);
    await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, legacyContacts);
    expect(await codeOf(service.changeContactBook(SERVER_WALLET_ID, read, upsertContact(read.contacts, form("Carol"))))).toBe(
      "conflict",
    );
    expect(native.stored()!.contacts).toStrictEqual(legacyContacts);
    expect(await readLegacyRecordRaw(storage.factory!, SERVER_WALLET_ID)).toBeUndefined();
  });

  it.each<[string, Parameters<typeof writeLegacyRecord>[3], unknown]>([
    ["a damaged ciphertext", { tamper: true }, legacyContacts],
    ["another wallet id in the associated data", { associatedWalletId: "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f" }, legacyContacts],
    ["an extractable key", { extractable: true }, legacyContacts],
    ["a plaintext that breaks the book's rules", {}, [legacyContacts[0], legacyContacts[0]]],
  ])("fails every load as unavailable with %s and leaves the record", async (_, options, contacts) => {
    await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, contacts, options);
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("unavailable");
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("unavailable");
    expect(native.calls).not.toContain("write_contacts_v2");
    expect(await readLegacyRecordRaw(storage.factory!, SERVER_WALLET_ID)).toBeDefined();
  });

  it("leaves the record of another service wallet alone", async () => {
    await writeLegacyRecord(storage.factory!, "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f", legacyContacts);
    expect(await service.loadContactBook(SERVER_WALLET_ID)).toStrictEqual({ contacts: [], revision: null });
    expect(await readLegacyRecordRaw(storage.factory!, "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f")).toBeDefined();
  });

  it("gives conflict and keeps the record when it changed while it was being copied", async () => {
    await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, legacyContacts);
    let reads = 0;
    native.before = async (command) => {
      if (command === "read_contacts_v2" && ++reads === 2) {
        await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, legacyContacts, { revision: "legacy-revision-2" });
      }
    };
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("conflict");
    expect(await readLegacyRecordRaw(storage.factory!, SERVER_WALLET_ID)).toMatchObject({ revision: "legacy-revision-2" });
    // The copy written natively stays.
    expect(native.stored()!.contacts).toStrictEqual(legacyContacts);
  });

  it("continues a copy that was written but not verified", async () => {
    await writeLegacyRecord(storage.factory!, SERVER_WALLET_ID, legacyContacts);
    native.before = (command) => {
      if (command === "write_contacts_v2") session.identity = "9a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
    };
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("unavailable");
    expect(native.stored()!.contacts).toStrictEqual(legacyContacts);
    session.identity = SERVER_WALLET_ID;
    native.before = () => {};
    native.calls.length = 0;
    const book: ContactBook = await service.loadContactBook(SERVER_WALLET_ID);
    expect(book.contacts).toStrictEqual(legacyContacts);
    expect(native.calls).not.toContain("write_contacts_v2");
    expect(await readLegacyRecordRaw(storage.factory!, SERVER_WALLET_ID)).toBeUndefined();
  });

  it("cannot load at all without IndexedDB or Web Crypto", async () => {
    storage.factory = undefined;
    expect(await codeOf(service.loadContactBook(SERVER_WALLET_ID))).toBe("unavailable");
  });
});
