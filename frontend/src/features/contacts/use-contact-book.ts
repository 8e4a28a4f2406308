// One component's view of the native contact book for one wallet: the book, whether an
// operation runs, and the code of the last failure. One operation at a time; a result that an
// operation started later (or a wallet change) has overtaken is dropped.

import { createContext, useCallback, useContext, useEffect, useRef, useState } from "react";
import { NEW_BOOK_CAUSE, contactErrorCause, contactErrorCode, type ContactErrorCode, type ContactUnavailableCause } from "./contact-error";
import type { ContactBook } from "./contact-book-format";
import type { ContactBookService } from "./contact-book-service";
import type { Contact } from "./contact-rules";
import { contactBook } from "./contact-book";

export interface ContactBookState {
  book: ContactBook | null;
  busy: boolean;
  error: ContactErrorCode | null;
  /** The kind of cause of an "unavailable" error, when the native side named one. */
  errorCause: ContactUnavailableCause | null;
  refresh: () => void;
  /** Applies the function to the book's contacts and stores the result; resolves to whether it did. */
  change: (edit: (contacts: readonly Contact[]) => Contact[]) => Promise<boolean>;
}

const ContactBookContext = createContext<ContactBookService>(contactBook);

/** Puts another set of book operations under a part of the page (the page itself uses the one chain). */
export const ContactBookProvider = ContactBookContext.Provider;

export function useContactBookService(): ContactBookService {
  return useContext(ContactBookContext);
}

export function useContactBook(walletId: string | null): ContactBookState {
  const service = useContactBookService();
  const [book, setBook] = useState<ContactBook | null>(null);
  const [busy, setBusy] = useState(true);
  const [error, setError] = useState<ContactErrorCode | null>(null);
  const [errorCause, setErrorCause] = useState<ContactUnavailableCause | null>(null);
  const sequence = useRef(0);
  const running = useRef(false);
  const mounted = useRef(false);
  const bookRef = useRef<ContactBook | null>(null);

  const begin = (): number => {
    running.current = true;
    setBusy(true);
    sequence.current += 1;
    return sequence.current;
  };
  const isNewest = (id: number): boolean => mounted.current && sequence.current === id;
  const end = (id: number): void => {
    if (sequence.current !== id) return;
    running.current = false;
    if (mounted.current) setBusy(false);
  };

  const load = useCallback(
    (force: boolean) => {
      if (running.current && !force) return;
      const id = begin();
      setError(null);
      setErrorCause(null);
      service.loadContactBook(walletId ?? "").then(
        (loaded) => {
          if (!isNewest(id)) return;
          bookRef.current = loaded;
          setBook(loaded);
        },
        (reason: unknown) => {
          if (!isNewest(id)) return;
          // A book whose key is gone can never be read again: the user may start a new one, so an
          // empty book with no revision stands in for it (its first write replaces the old file).
          const cause = contactErrorCause(reason);
          const replacement: ContactBook | null = cause === NEW_BOOK_CAUSE ? { contacts: [], revision: null } : null;
          bookRef.current = replacement;
          setBook(replacement);
          setError(contactErrorCode(reason));
          setErrorCause(cause);
        },
      ).finally(() => end(id));
    },
    [walletId, service],
  );

  useEffect(() => {
    mounted.current = true;
    bookRef.current = null;
    setBook(null);
    load(true);
    return () => {
      mounted.current = false;
      sequence.current += 1;
      running.current = false;
    };
  }, [load]);

  const refresh = useCallback(() => load(false), [load]);

  const change = useCallback(
    async (edit: (contacts: readonly Contact[]) => Contact[]): Promise<boolean> => {
      const current = bookRef.current;
      if (running.current || current === null) return false;
      const id = begin();
      try {
        service.identityGuard(walletId);
        const written = await service.changeContactBook(walletId ?? "", current, edit(current.contacts));
        if (!isNewest(id)) return false;
        bookRef.current = written;
        setBook(written);
        setError(null);
        setErrorCause(null);
        return true;
      } catch (reason) {
        if (isNewest(id)) {
          setError(contactErrorCode(reason));
          setErrorCause(contactErrorCause(reason));
        }
        return false;
      } finally {
        end(id);
      }
    },
    [walletId, service],
  );

  return { book, busy, error, errorCause, refresh, change };
}
