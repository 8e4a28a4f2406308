// Writes a contact record the way earlier versions kept it in the page's IndexedDB database.

import { LEGACY_CONTACTS_DATABASE, LEGACY_CONTACTS_STORE, legacyAssociatedData } from "../legacy-contacts";

export interface LegacyRecordOptions {
  revision?: string;
  /** The wallet id put into the associated data (the record's key is always `serverWalletId`). */
  associatedWalletId?: string;
  extractable?: boolean;
  tamper?: boolean;
}

export async function writeLegacyRecord(
  factory: IDBFactory,
  serverWalletId: string,
  contacts: unknown,
  options: LegacyRecordOptions = {},
): Promise<void> {
  const revision = options.revision ?? "legacy-revision-1";
  const key = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, options.extractable ?? false, [
    "encrypt",
    "decrypt",
  ]);
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const ciphertext = new Uint8Array(
    await crypto.subtle.encrypt(
      { name: "AES-GCM", iv, additionalData: legacyAssociatedData(options.associatedWalletId ?? serverWalletId, revision) },
      key,
      new TextEncoder().encode(JSON.stringify(contacts)),
    ),
  );
  if (options.tamper) ciphertext[0] = ciphertext[0]! ^ 1;
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = factory.open(LEGACY_CONTACTS_DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(LEGACY_CONTACTS_STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  await new Promise<void>((resolve, reject) => {
    const transaction = db.transaction(LEGACY_CONTACTS_STORE, "readwrite");
    transaction.objectStore(LEGACY_CONTACTS_STORE).put({ revision, key, iv, ciphertext }, serverWalletId);
    transaction.oncomplete = () => resolve();
    transaction.onerror = () => reject(transaction.error);
  });
  db.close();
}

export async function readLegacyRecordRaw(factory: IDBFactory, serverWalletId: string): Promise<unknown> {
  const db = await new Promise<IDBDatabase>((resolve, reject) => {
    const request = factory.open(LEGACY_CONTACTS_DATABASE, 1);
    request.onupgradeneeded = () => request.result.createObjectStore(LEGACY_CONTACTS_STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
  try {
    return await new Promise((resolve, reject) => {
      const request = db.transaction(LEGACY_CONTACTS_STORE, "readonly").objectStore(LEGACY_CONTACTS_STORE).get(serverWalletId);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  } finally {
    db.close();
  }
}
