// Contact-book operations over the real bridge on a fake desktop host with a fake native book,
// a fresh fake IndexedDB and a session identity the test sets.

import { IDBFactory } from "fake-indexeddb";
import { isNativeDesktop } from "../../../native-bridge/desktop";
import { nativeWallet } from "../../../native-bridge/native-wallet";
import { vi } from "vitest";
import { installFakeDesktop, type FakeDesktop, type FakeDesktopOptions } from "../../../testing/fake-desktop";
import { createContactBookService, type ContactBookService } from "../contact-book-service";
import { SERVER_WALLET_ID, installFakeNativeBook, type FakeNativeBook } from "./fake-native-book";

export interface ContactBookHarness {
  service: ContactBookService;
  native: FakeNativeBook;
  session: { identity: string | null };
  storage: { factory: IDBFactory | undefined };
}

/**
 * Puts a host object on jsdom's own window (whose URL the test file sets to the app origin), for
 * component tests that need the real document.
 */
export function installHostOnJsdom(): FakeDesktop {
  const invoke = vi.fn(async () => null);
  const listen = vi.fn(async () => () => {});
  window.__VELMORANT_HOST__ = { invoke, listen };
  return { invoke, listen, storage: new Map(), window: window as unknown as Record<string, unknown> };
}

export function createContactBookHarness(options: FakeDesktopOptions | "jsdom" = {}): ContactBookHarness {
  const native = installFakeNativeBook(options === "jsdom" ? installHostOnJsdom() : installFakeDesktop(options));
  const session = { identity: SERVER_WALLET_ID as string | null };
  const storage = { factory: new IDBFactory() as IDBFactory | undefined };
  const service = createContactBookService({
    sessionIdentity: () => session.identity,
    isNativeDesktop,
    publicInfo: () => nativeWallet.publicInfo(),
    readContactsV2: (l, s, d) => nativeWallet.readContactsV2(l, s, d),
    writeContactsV2: (l, s, d, e, c) => nativeWallet.writeContactsV2(l, s, d, e, c),
    indexedDB: () => storage.factory,
    subtle: () => crypto.subtle,
  });
  return { service, native, session, storage };
}
