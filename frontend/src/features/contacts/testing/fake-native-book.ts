// A native contact book behind the fake desktop host: the public wallet record, and the two book
// commands with revisions, the optimistic check and the native failure texts.

import type { FakeDesktop } from "../../../testing/fake-desktop";

export const LOCAL_WALLET_ID = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";
export const SERVER_WALLET_ID = "5a0f8c1e-2b7d-4c3a-9e6f-1d2c3b4a5e6f";
export const DEVICE_PUBLIC_KEY = "d".repeat(64);
/** The native failure of a book whose key no keyring holds any more. */
export const KEY_MISSING = "unavailable: the contact book's key is missing from the operating-system keyring";

export interface FakeNativeBook {
  /** Commands in the order they were invoked. */
  calls: string[];
  books: Map<string, { contacts: unknown[]; revision: string }>;
  wallet: { wallet_id: string; device_public_key: string; wallet_kind: string; can_bind_server: boolean };
  /** Runs before a command answers; may change state or throw a failure text. */
  before: (command: string) => void | Promise<void>;
  /**
   * A book file that cannot be read: every read fails with this text, and so does every write,
   * except where the text says the book's key is gone from every keyring: there, as in the native
   * store, a write with no expected revision sets the file aside and starts a new book.
   */
  unreadable: string | null;
  /** Book files set aside, as the native store keeps them. */
  setAside: unknown[];
  /** Stores a book directly, as another window would. */
  put: (contacts: unknown[]) => string;
  stored: () => { contacts: unknown[]; revision: string } | undefined;
}

function key(local: unknown, server: unknown, device: unknown): string {
  return `${String(local)}|${String(server)}|${String(device)}`;
}

let counter = 0;
function nextRevision(): string {
  counter += 1;
  return counter.toString(16).padStart(64, "0");
}

export function installFakeNativeBook(host: FakeDesktop): FakeNativeBook {
  const book: FakeNativeBook = {
    calls: [],
    books: new Map(),
    wallet: { wallet_id: LOCAL_WALLET_ID, device_public_key: DEVICE_PUBLIC_KEY, wallet_kind: "full", can_bind_server: true },
    before: () => {},
    unreadable: null,
    setAside: [],
    put: (contacts) => {
      const revision = nextRevision();
      book.books.set(key(LOCAL_WALLET_ID, SERVER_WALLET_ID, DEVICE_PUBLIC_KEY), { contacts, revision });
      return revision;
    },
    stored: () => book.books.get(key(LOCAL_WALLET_ID, SERVER_WALLET_ID, DEVICE_PUBLIC_KEY)),
  };
  host.invoke.mockImplementation(async (command: string, args: Record<string, unknown>) => {
    book.calls.push(command);
    await book.before(command);
    if (command === "get_public_wallet_info") {
      return {
        wallet_id: book.wallet.wallet_id,
        device_public_key: book.wallet.device_public_key,
        wallet_kind: book.wallet.wallet_kind,
        capabilities: { can_bind_server: book.wallet.can_bind_server },
      };
    }
    const id = key(args.localWalletId, args.serverWalletId, args.devicePublicKey);
    if (command === "read_contacts_v2") {
      if (book.unreadable !== null) throw book.unreadable;
      const stored = book.books.get(id);
      return JSON.stringify(stored ?? { contacts: [], revision: null });
    }
    if (command === "write_contacts_v2") {
      if (book.unreadable !== null) {
        if (book.unreadable !== KEY_MISSING || (args.expected ?? null) !== null) throw book.unreadable;
        book.setAside.push(book.books.get(id));
        book.books.delete(id);
        book.unreadable = null;
      }
      const stored = book.books.get(id);
      if ((args.expected ?? null) !== (stored?.revision ?? null)) throw "conflict";
      let contacts: unknown;
      try {
        contacts = JSON.parse(String(args.contacts));
      } catch {
        throw "invalid";
      }
      if (!Array.isArray(contacts) || contacts.length > 500) throw "invalid";
      const written = { contacts, revision: nextRevision() };
      book.books.set(id, written);
      return JSON.stringify(written);
    }
    throw `unknown command ${command}`;
  });
  return book;
}
