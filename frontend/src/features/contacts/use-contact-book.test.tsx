// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { ContactError } from "./contact-error";
import type { ContactBook } from "./contact-book-format";
import type { ContactBookService } from "./contact-book-service";
import { createContactBookHarness, type ContactBookHarness } from "./testing/contact-book-harness";
import { SERVER_WALLET_ID } from "./testing/fake-native-book";
import { ContactBookProvider, useContactBook } from "./use-contact-book";

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const alice = { id: "11111111-1111-4111-8111-111111111111", name: "Alice", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" as const };

afterEach(() => {
  delete window.__VELMORANT_HOST__;
});

function renderBook(harness: ContactBookHarness) {
  const wrapper = ({ children }: { children: ReactNode }) => <ContactBookProvider value={harness.service}>{children}</ContactBookProvider>;
  return renderHook(() => useContactBook(SERVER_WALLET_ID), { wrapper });
}

describe("useContactBook", () => {
  it("drops a load that a wallet change overtook, even when it answers last", async () => {
    const pending: Array<(book: ContactBook) => void> = [];
    const service: ContactBookService = {
      loadContactBook: () => new Promise((resolve) => pending.push(resolve)),
      changeContactBook: () => Promise.reject(new ContactError("unavailable")),
      identityGuard: () => {},
    };
    const wrapper = ({ children }: { children: ReactNode }) => <ContactBookProvider value={service}>{children}</ContactBookProvider>;
    const { result, rerender } = renderHook(({ id }: { id: string }) => useContactBook(id), { initialProps: { id: "first" }, wrapper });
    rerender({ id: "second" });
    await waitFor(() => expect(pending).toHaveLength(2));
    const second: ContactBook = { contacts: [], revision: "b".repeat(64) };
    await act(async () => pending[1]!(second));
    expect(result.current.book).toBe(second);
    await act(async () => pending[0]!({ contacts: [alice], revision: "a".repeat(64) }));
    expect(result.current.book).toBe(second);
    expect(result.current.busy).toBe(false);
  });

  it("keeps the book and reports the code when a change fails, and refuses a change without a book", async () => {
    const harness = createContactBookHarness("jsdom");
    harness.native.put([alice]);
    const { result } = renderBook(harness);
    await waitFor(() => expect(result.current.book?.contacts).toHaveLength(1));
    const book = result.current.book;
    let done: boolean | undefined;
    await act(async () => {
      done = await result.current.change(() => {
        throw new ContactError("duplicate");
      });
    });
    expect(done).toBe(false);
    expect(result.current.error).toBe("duplicate");
    expect(result.current.book).toBe(book);
    await act(async () => {
      done = await result.current.change(() => {
        throw new Error("not a contact failure");
      });
    });
    expect(result.current.error).toBe("unavailable");

    harness.session.identity = null;
    await act(async () => result.current.refresh());
    await waitFor(() => expect(result.current.book).toBeNull());
    await act(async () => {
      done = await result.current.change((contacts) => [...contacts]);
    });
    expect(done).toBe(false);
  });
});
