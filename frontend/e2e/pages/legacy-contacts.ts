// The contacts database of earlier versions inside the real window: a record written the way
// those versions wrote it (a non-extractable AES-GCM key stored beside the ciphertext), read back
// and removed, all through the page's own IndexedDB.

import type { WebDriver } from "selenium-webdriver";

const DATABASE = "velmorant-local-contacts-v1";
const STORE = "books";

const OPEN = `
function openBooks() {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open(${JSON.stringify(DATABASE)}, 1);
    request.onupgradeneeded = () => {
      if (!request.result.objectStoreNames.contains(${JSON.stringify(STORE)})) request.result.createObjectStore(${JSON.stringify(STORE)});
    };
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}
function inStore(mode, work) {
  return openBooks().then((db) => new Promise((resolve, reject) => {
    const transaction = db.transaction(${JSON.stringify(STORE)}, mode);
    const result = work(transaction.objectStore(${JSON.stringify(STORE)}));
    transaction.oncomplete = () => { db.close(); resolve(result.result); };
    transaction.onerror = () => { db.close(); reject(transaction.error); };
  }));
}
`;

const WRITE = `${OPEN}
const done = arguments[arguments.length - 1];
const [walletId, contacts, revision, tamper] = arguments;
(async () => {
  const key = await crypto.subtle.generateKey({ name: "AES-GCM", length: 256 }, false, ["encrypt", "decrypt"]);
  const iv = crypto.getRandomValues(new Uint8Array(12));
  const additionalData = new TextEncoder().encode("Velmorant contacts v1\\n" + walletId + "\\n" + revision);
  const plaintext = new TextEncoder().encode(JSON.stringify(contacts));
  const ciphertext = new Uint8Array(await crypto.subtle.encrypt({ name: "AES-GCM", iv, additionalData }, key, plaintext));
  if (tamper) ciphertext[0] ^= 1;
  await inStore("readwrite", (store) => store.put({ revision, key, iv, ciphertext }, walletId));
})().then(() => done(true), (error) => done(String(error)));
`;

const READ = `${OPEN}
const done = arguments[arguments.length - 1];
inStore("readonly", (store) => store.get(arguments[0]))
  .then((record) => done(record === undefined ? null : { revision: record.revision, ciphertextBytes: record.ciphertext.length }),
        (error) => done({ error: String(error) }));
`;

const REMOVE = `${OPEN}
const done = arguments[arguments.length - 1];
inStore("readwrite", (store) => store.delete(arguments[0])).then(() => done(true), (error) => done(String(error)));
`;

export interface LegacyContact {
  id: string;
  name: string;
  privateAddress: string;
  bitcoinAddress: string;
  network: string;
}

export function legacyContacts(driver: WebDriver) {
  return {
    async write(walletId: string, contacts: LegacyContact[], options: { revision?: string; tamper?: boolean } = {}): Promise<void> {
      const outcome = await driver.executeAsyncScript<true | string>(
        WRITE, walletId, contacts, options.revision ?? "legacy-revision-1", options.tamper === true,
      );
      if (outcome !== true) throw new Error(`writing the legacy record failed: ${outcome}`);
    },
    /** The stored record's revision and ciphertext size, or null when there is none. */
    read(walletId: string): Promise<{ revision: string; ciphertextBytes: number } | null> {
      return driver.executeAsyncScript(READ, walletId);
    },
    async remove(walletId: string): Promise<void> {
      const outcome = await driver.executeAsyncScript<true | string>(REMOVE, walletId);
      if (outcome !== true) throw new Error(`removing the legacy record failed: ${outcome}`);
    },
  };
}
