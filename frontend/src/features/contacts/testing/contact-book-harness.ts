// Contact-book operations over the real bridge on a fake desktop host with a fake native book,
// a fresh fake IndexedDB and a session identity the test sets.

import { IDBFactory } from "fake-indexeddb";
import { isNativeDesktop } from "../../../desktop";
import { nativeWallet } from "../../../native-wallet";
import { installFakeDesktop, type FakeDesktopOptions } from "../../../testing/fake-desktop";
import { createContactBookService, type ContactBookService } from "../contact-book-service";
import { SERVER_WALLET_ID, installFakeNativeBook, type FakeNativeBook } from "./fake-native-book";

export interface ContactBookHarness {
  service: ContactBookService;
  native: FakeNativeBook;
  session: { identity: string | null };
  storage: { factory: IDBFactory | undefined };
}

export function createContactBookHarness(options: FakeDesktopOptions = {}): ContactBookHarness {
  const native = installFakeNativeBook(installFakeDesktop(options));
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
