// The page's contact-book operations, wired to the native bridge, the service session and the
// window's IndexedDB and Web Crypto. One instance, so one chain for the whole page.

import { isNativeDesktop } from "../../native-bridge/desktop";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { getWalletSessionIdentitySnapshot } from "../../session/desktop-session";
import { createContactBookService } from "./contact-book-service";

export const contactBook = createContactBookService({
  sessionIdentity: getWalletSessionIdentitySnapshot,
  isNativeDesktop,
  publicInfo: () => nativeWallet.publicInfo(),
  readContactsV2: (local, server, device) => nativeWallet.readContactsV2(local, server, device),
  writeContactsV2: (local, server, device, expected, contacts) =>
    nativeWallet.writeContactsV2(local, server, device, expected, contacts),
  indexedDB: () => (typeof indexedDB === "undefined" ? undefined : indexedDB),
  subtle: () => (typeof crypto === "undefined" ? undefined : crypto.subtle),
});

export const { loadContactBook, changeContactBook } = contactBook;
