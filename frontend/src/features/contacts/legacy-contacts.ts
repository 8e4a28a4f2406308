// Contacts that earlier versions kept in the page's own IndexedDB database, encrypted with a
// non-extractable AES-GCM key stored beside them. They are read once, moved into the native book
// and then deleted; nothing here ever writes a contact.

import { ContactError } from "./contact-error";
import { parseContactList } from "./contact-book-format";
import type { Contact } from "./contact-rules";

export const LEGACY_CONTACTS_DATABASE = "velmorant-local-contacts-v1";
export const LEGACY_CONTACTS_VERSION = 1;
export const LEGACY_CONTACTS_STORE = "books";

const IV_LENGTH = 12;
const KEY_BITS = 256;
/** One mebibyte of contacts plus the 16-byte authentication tag. */
const MAX_CIPHERTEXT_LENGTH = 1_048_592;
const ASSOCIATED_DATA_LABEL = "Velmorant contacts v1";

/** A legacy record exactly as it was read, kept to prove the deleted record is the one migrated. */
export interface LegacyRecord {
  revision: string;
  key: CryptoKey;
  iv: Uint8Array<ArrayBuffer>;
  ciphertext: Uint8Array<ArrayBuffer>;
}

function unavailable(): ContactError {
  return new ContactError("unavailable");
}

type Bytes = Uint8Array<ArrayBuffer>;

/** A copy of the bytes of a buffer or a view of one; null for anything else. */
function bytesOf(value: unknown): Bytes | null {
  if (value instanceof ArrayBuffer) return new Uint8Array(value.slice(0));
  if (ArrayBuffer.isView(value)) return Uint8Array.from(new Uint8Array(value.buffer, value.byteOffset, value.byteLength));
  return null;
}

function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}

function isAesGcmKey(value: unknown): value is CryptoKey {
  if (typeof CryptoKey === "undefined" || !(value instanceof CryptoKey)) return false;
  const algorithm = value.algorithm as Partial<AesKeyAlgorithm>;
  return (
    value.type === "secret" &&
    value.extractable === false &&
    algorithm.name === "AES-GCM" &&
    algorithm.length === KEY_BITS &&
    value.usages.includes("decrypt")
  );
}

/** The record's members checked for type and size; anything else is "unavailable". */
export function readLegacyRecord(value: unknown): LegacyRecord {
  if (value === null || typeof value !== "object") throw unavailable();
  const record = value as Record<string, unknown>;
  const iv = bytesOf(record.iv);
  const ciphertext = bytesOf(record.ciphertext);
  if (
    typeof record.revision !== "string" ||
    !isAesGcmKey(record.key) ||
    iv === null ||
    iv.length !== IV_LENGTH ||
    ciphertext === null ||
    ciphertext.length > MAX_CIPHERTEXT_LENGTH
  ) {
    throw unavailable();
  }
  return { revision: record.revision, key: record.key, iv, ciphertext };
}

/** "Velmorant contacts v1", the server wallet id and the revision, each line ended by a line feed but the last. */
export function legacyAssociatedData(serverWalletId: string, revision: string): Uint8Array<ArrayBuffer> {
  return new TextEncoder().encode(`${ASSOCIATED_DATA_LABEL}\n${serverWalletId}\n${revision}`);
}

/** Decrypts the record's contacts and reads them by the book's rules; the plaintext bytes are wiped. */
export async function decryptLegacyContacts(subtle: SubtleCrypto, serverWalletId: string, record: LegacyRecord): Promise<Contact[]> {
  let plaintext: Uint8Array;
  try {
    plaintext = new Uint8Array(
      await subtle.decrypt(
        { name: "AES-GCM", iv: record.iv, additionalData: legacyAssociatedData(serverWalletId, record.revision) },
        record.key,
        record.ciphertext,
      ),
    );
  } catch {
    throw unavailable();
  }
  try {
    return parseContactList(JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(plaintext)));
  } catch {
    throw unavailable();
  } finally {
    plaintext.fill(0);
  }
}

/**
 * Opens the legacy database (created empty, version 1 with its one store, where it does not exist).
 * The connection gives way to any later version that wants the database.
 */
export function openLegacyDatabase(factory: IDBFactory): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    let request: IDBOpenDBRequest;
    try {
      request = factory.open(LEGACY_CONTACTS_DATABASE, LEGACY_CONTACTS_VERSION);
    } catch {
      reject(unavailable());
      return;
    }
    request.onupgradeneeded = () => {
      const db = request.result;
      if (!db.objectStoreNames.contains(LEGACY_CONTACTS_STORE)) db.createObjectStore(LEGACY_CONTACTS_STORE);
    };
    request.onblocked = () => reject(unavailable());
    request.onerror = () => reject(unavailable());
    request.onsuccess = () => {
      const db = request.result;
      db.onversionchange = () => db.close();
      resolve(db);
    };
  });
}

/** The raw record kept for the server wallet id, or undefined when there is none. */
export function getLegacyRecord(db: IDBDatabase, serverWalletId: string): Promise<unknown> {
  return new Promise((resolve, reject) => {
    try {
      const request = db.transaction(LEGACY_CONTACTS_STORE, "readonly").objectStore(LEGACY_CONTACTS_STORE).get(serverWalletId);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(unavailable());
    } catch {
      reject(unavailable());
    }
  });
}

/**
 * Deletes the record in one read-write transaction, only while `stillAllowed` holds and only if
 * the stored record is byte for byte the one that was migrated. A record already gone is fine.
 */
export function deleteLegacyRecord(
  db: IDBDatabase,
  serverWalletId: string,
  migrated: LegacyRecord,
  stillAllowed: () => boolean,
): Promise<void> {
  return new Promise((resolve, reject) => {
    let failure: ContactError | null = null;
    let transaction: IDBTransaction;
    try {
      transaction = db.transaction(LEGACY_CONTACTS_STORE, "readwrite");
    } catch {
      reject(unavailable());
      return;
    }
    const abort = (code: "conflict" | "unavailable") => {
      failure = new ContactError(code);
      try {
        transaction.abort();
      } catch {
        // already finished: the failure is reported all the same
      }
    };
    transaction.oncomplete = () => (failure === null ? resolve() : reject(failure));
    transaction.onabort = () => reject(failure ?? unavailable());
    transaction.onerror = () => {
      if (failure === null) failure = unavailable();
    };
    if (!stillAllowed()) {
      abort("unavailable");
      return;
    }
    const store = transaction.objectStore(LEGACY_CONTACTS_STORE);
    const read = store.get(serverWalletId);
    read.onsuccess = () => {
      const current = read.result as Record<string, unknown> | undefined;
      if (current === undefined) return;
      const iv = bytesOf(current?.iv);
      const ciphertext = bytesOf(current?.ciphertext);
      if (
        current === null ||
        typeof current !== "object" ||
        current.revision !== migrated.revision ||
        iv === null ||
        ciphertext === null ||
        !sameBytes(iv, migrated.iv) ||
        !sameBytes(ciphertext, migrated.ciphertext)
      ) {
        abort("conflict");
        return;
      }
      store.delete(serverWalletId);
    };
  });
}
