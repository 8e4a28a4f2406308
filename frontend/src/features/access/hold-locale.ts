// The language a held user last used with a wallet, kept per wallet identity so that the hold
// screen can speak it even when the interface locale has changed since.

import { isHoldLocale, type HoldLocale } from "./hold-texts";

export const HOLD_LOCALE_PREFIX = "velmorant:hold-locale:v1:";

type Storage = Pick<globalThis.Storage, "getItem" | "setItem">;

export function holdLocaleKey(identityPublicKey: string): string {
  return HOLD_LOCALE_PREFIX + identityPublicKey;
}

function pageStorage(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

/** The stored locale of an identity, when it is one of the interface locales. */
export function readHoldLocale(identityPublicKey: string, storage = pageStorage()): HoldLocale | undefined {
  try {
    const value = storage?.getItem(holdLocaleKey(identityPublicKey));
    return isHoldLocale(value) ? value : undefined;
  } catch {
    return undefined;
  }
}

/** Remembers the interface locale for an identity; storage failures are ignored. */
export function writeHoldLocale(identityPublicKey: string, locale: string, storage = pageStorage()): void {
  if (identityPublicKey === "" || !isHoldLocale(locale)) return;
  try {
    storage?.setItem(holdLocaleKey(identityPublicKey), locale);
  } catch {
    // a full or disabled storage only costs the remembered language
  }
}

/** The hold screen's language: the stored one for the held identity, else the interface's. */
export function holdScreenLocale(heldIdentity: string | null, interfaceLocale: string, storage = pageStorage()): string {
  const stored = heldIdentity === null ? undefined : readHoldLocale(heldIdentity, storage);
  return stored ?? interfaceLocale;
}
