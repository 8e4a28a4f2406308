// The operations on the native contact book. They run one after another on a single promise
// chain, whichever screen asked. Every native call is bracketed by a check that the wallet and
// the service session are still the ones the operation started with, so a wallet switch or a new
// session in the middle fails the operation instead of touching another book. Each read first
// moves contacts left by earlier versions in the page's own database into the native book.

import type { PublicWalletInfo } from "../../native-bridge/native-records";
import { ContactError, NEW_BOOK_CAUSE, type ContactErrorCode, type ContactUnavailableCause } from "./contact-error";
import { contactListJson, parseContactBook, parseContactList, sameContacts, type ContactBook } from "./contact-book-format";
import type { Contact } from "./contact-rules";
import {
  decryptLegacyContacts,
  deleteLegacyRecord,
  getLegacyRecord,
  openLegacyDatabase,
  readLegacyRecord,
} from "./legacy-contacts";

/** What the operations need from the page; the real ones are wired in contact-book.ts. */
export interface ContactBookDependencies {
  /** The wallet id of the current fully authenticated service session, or null. */
  sessionIdentity: () => string | null;
  isNativeDesktop: () => boolean;
  publicInfo: () => Promise<PublicWalletInfo>;
  readContactsV2: (localWalletId: string, serverWalletId: string, devicePublicKey: string) => Promise<string>;
  writeContactsV2: (
    localWalletId: string,
    serverWalletId: string,
    devicePublicKey: string,
    expected: string | null,
    contacts: string,
  ) => Promise<string>;
  indexedDB: () => IDBFactory | undefined;
  subtle: () => SubtleCrypto | undefined;
}

/** The book's native key: the local wallet, the service wallet and the wallet's device key. */
export interface ContactsContext {
  local: string;
  server: string;
  device: string;
}

export interface ContactBookService {
  loadContactBook: (serverWalletId: string) => Promise<ContactBook>;
  changeContactBook: (serverWalletId: string, bookRead: ContactBook, contacts: readonly Contact[]) => Promise<ContactBook>;
  /** Fails with "unavailable" unless the wallet id is the current session's, inside the desktop. */
  identityGuard: (walletId: string | null | undefined) => void;
}

function nativeCode(reason: unknown): ContactErrorCode {
  return reason === "conflict" ? "conflict" : reason === "invalid" ? "invalid" : "unavailable";
}

// The native side names why a book is unavailable after "unavailable: ": a storage error with
// its operating-system number, a damaged file, missing operating-system key protection (with what
// the keyring layer knows of it: no default keyring, or the key only in a locked keyring other than
// the default), or the book's key missing from the keyring or kept in a keyring other than the
// default one.
const UNAVAILABLE_PREFIX = "unavailable: ";
const STORAGE_PREFIX = "storage error: ";
const DAMAGED = "the contact book file is damaged";
const NO_PROTECTION = "local operating-system protection is unavailable";
const NO_DEFAULT_KEYRING = `${NO_PROTECTION}: there is no default keyring`;
const LOCKED_OTHER_KEYRING = `${NO_PROTECTION}: the key is in a locked keyring other than the default one`;
const KEY_MISSING = "the contact book's key is missing from the operating-system keyring";
const OTHER_KEYRING = "the contact book's key is in a keyring other than the default one";

/** The kind of cause in a native "unavailable: <cause>" text, or null for any other text. */
function nativeCause(reason: unknown): ContactUnavailableCause | null {
  if (typeof reason !== "string" || !reason.startsWith(UNAVAILABLE_PREFIX)) return null;
  const cause = reason.slice(UNAVAILABLE_PREFIX.length);
  if (cause.startsWith(STORAGE_PREFIX)) {
    const os = /\(os error (\d+)\)$/.exec(cause)?.[1];
    if (os === "28" || cause.includes("No space left")) return "diskFull";
    if (os === "30" || os === "13" || cause.includes("Read-only file system") || cause.includes("Permission denied")) return "readOnly";
    return null;
  }
  if (cause.startsWith(DAMAGED)) return "damaged";
  if (cause === NO_PROTECTION) return "keyring";
  if (cause === NO_DEFAULT_KEYRING) return "noDefaultKeyring";
  if (cause === LOCKED_OTHER_KEYRING) return "lockedOtherKeyring";
  if (cause === KEY_MISSING) return "keyMissing";
  if (cause === OTHER_KEYRING) return "otherKeyring";
  return null;
}

/** True for a failure after which a new book may be started in place of one that can never be read. */
function bookKeyMissing(reason: unknown): boolean {
  return reason instanceof ContactError && reason.causeKind === NEW_BOOK_CAUSE;
}

export function createContactBookService(deps: ContactBookDependencies): ContactBookService {
  let chain: Promise<unknown> = Promise.resolve();

  function serialised<T>(operation: () => Promise<T>): Promise<T> {
    const run = chain.then(operation).catch((reason: unknown) => {
      throw reason instanceof ContactError ? reason : new ContactError("unavailable");
    });
    chain = run.catch(() => undefined);
    return run;
  }

  function guardPasses(walletId: string | null | undefined): boolean {
    return typeof walletId === "string" && walletId !== "" && deps.isNativeDesktop() && deps.sessionIdentity() === walletId;
  }

  function identityGuard(walletId: string | null | undefined): void {
    if (!guardPasses(walletId)) throw new ContactError("unavailable");
  }

  async function deriveContext(serverWalletId: string): Promise<ContactsContext> {
    identityGuard(serverWalletId);
    const info = await deps.publicInfo();
    identityGuard(serverWalletId);
    if (
      info === null ||
      typeof info !== "object" ||
      info.wallet_kind !== "full" ||
      info.capabilities?.can_bind_server !== true ||
      typeof info.wallet_id !== "string" ||
      typeof info.device_public_key !== "string"
    ) {
      throw new ContactError("unavailable");
    }
    return { local: info.wallet_id, server: serverWalletId, device: info.device_public_key };
  }

  async function recheck(context: ContactsContext): Promise<void> {
    const now = await deriveContext(context.server);
    if (now.local !== context.local || now.device !== context.device) throw new ContactError("unavailable");
  }

  async function native(call: () => Promise<string>): Promise<ContactBook> {
    let text: string;
    try {
      text = await call();
    } catch (reason) {
      throw new ContactError(nativeCode(reason), nativeCause(reason));
    }
    return parseContactBook(text);
  }

  async function readNative(context: ContactsContext): Promise<ContactBook> {
    await recheck(context);
    const book = await native(() => deps.readContactsV2(context.local, context.server, context.device));
    await recheck(context);
    return book;
  }

  async function writeNative(context: ContactsContext, expected: string | null, contacts: readonly Contact[]): Promise<ContactBook> {
    await recheck(context);
    const book = await native(() =>
      deps.writeContactsV2(context.local, context.server, context.device, expected, contactListJson(contacts)),
    );
    await recheck(context);
    return book;
  }

  async function readWithMigration(context: ContactsContext): Promise<ContactBook> {
    const first = await readNative(context);
    const factory = deps.indexedDB();
    const subtle = deps.subtle();
    if (factory === undefined || factory === null || subtle === undefined || subtle === null) {
      throw new ContactError("unavailable");
    }
    const db = await openLegacyDatabase(factory);
    try {
      const stored = await getLegacyRecord(db, context.server);
      if (stored === undefined) return first;
      await recheck(context);
      const record = readLegacyRecord(stored);
      const legacy = await decryptLegacyContacts(subtle, context.server, record);
      await recheck(context);
      let expectedRevision = first.revision;
      if (first.revision === null) expectedRevision = (await writeNative(context, null, legacy)).revision;
      const copied = await readNative(context);
      if (copied.revision === null || copied.revision !== expectedRevision || !sameContacts(copied.contacts, legacy)) {
        throw new ContactError("conflict");
      }
      await recheck(context);
      await deleteLegacyRecord(db, context.server, record, () => guardPasses(context.server));
      await recheck(context);
      return copied;
    } finally {
      db.close();
    }
  }

  function loadContactBook(serverWalletId: string): Promise<ContactBook> {
    return serialised(async () => {
      const context = await deriveContext(serverWalletId);
      const book = await readWithMigration(context);
      await recheck(context);
      return book;
    });
  }

  function changeContactBook(serverWalletId: string, bookRead: ContactBook, contacts: readonly Contact[]): Promise<ContactBook> {
    return serialised(async () => {
      const context = await deriveContext(serverWalletId);
      let current: ContactBook;
      try {
        current = await readWithMigration(context);
      } catch (reason) {
        // The saved book's key is gone from the keyring: a change to the new, empty book the page
        // offers in its place is written with no expected revision, and the native store sets the
        // unreadable file aside and starts that new book.
        if (!(bookKeyMissing(reason) && bookRead.revision === null)) throw reason;
        current = { contacts: [], revision: null };
      }
      if (current.revision !== bookRead.revision) throw new ContactError("conflict");
      const next = parseContactList(contacts);
      const written = await writeNative(context, bookRead.revision, next);
      if (written.revision === null || !sameContacts(written.contacts, next)) throw new ContactError("unavailable");
      return written;
    });
  }

  return { loadContactBook, changeContactBook, identityGuard };
}
