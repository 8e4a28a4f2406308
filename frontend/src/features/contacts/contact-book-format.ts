// Reading the native contact book (and any contact list handed to it) by the page's rules, and
// writing a list in the member order the native store writes.

import { ContactError } from "./contact-error";
import { MAX_CONTACTS, contactNameKey, validateContactForm, type Contact } from "./contact-rules";

export interface ContactBook {
  contacts: Contact[];
  /** Null while the native side never stored a book for this wallet and session. */
  revision: string | null;
}

const REVISION = /^[0-9a-f]{64}$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

function unavailable(): never {
  throw new ContactError("unavailable");
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** A contact array by the book's rules, each entry in its cleaned form; else "unavailable". */
export function parseContactList(value: unknown): Contact[] {
  if (!Array.isArray(value) || value.length > MAX_CONTACTS) unavailable();
  const ids = new Set<string>();
  const nameKeys = new Set<string>();
  return value.map((entry: unknown) => {
    if (!isRecord(entry)) unavailable();
    const { id, name, privateAddress, bitcoinAddress, network } = entry;
    if (typeof id !== "string" || !UUID.test(id) || ids.has(id)) unavailable();
    if (typeof name !== "string" || typeof privateAddress !== "string" || typeof bitcoinAddress !== "string") unavailable();
    const clean = validateContactForm({ name, privateAddress, bitcoinAddress, network: network as string });
    if (clean === "invalid") unavailable();
    const key = contactNameKey(clean.name);
    if (nameKeys.has(key)) unavailable();
    ids.add(id);
    nameKeys.add(key);
    return { id, ...clean };
  });
}

/** The book as the native side answers it (JSON text); any departure from the rules is "unavailable". */
export function parseContactBook(text: unknown): ContactBook {
  if (typeof text !== "string") unavailable();
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    unavailable();
  }
  if (!isRecord(value)) unavailable();
  const { revision } = value;
  if (revision !== null && (typeof revision !== "string" || !REVISION.test(revision))) unavailable();
  const contacts = parseContactList(value.contacts);
  if (revision === null && contacts.length > 0) unavailable();
  return { contacts, revision };
}

/** The JSON text of a contact list, members in the native store's order. */
export function contactListJson(contacts: readonly Contact[]): string {
  return JSON.stringify(
    contacts.map(({ id, name, privateAddress, bitcoinAddress, network }) => ({
      id,
      name,
      privateAddress,
      bitcoinAddress,
      network,
    })),
  );
}

/** True when both lists hold the same contacts, member for member, in the same order. */
export function sameContacts(a: readonly Contact[], b: readonly Contact[]): boolean {
  return (
    a.length === b.length &&
    a.every((contact, index) => {
      const other = b[index]!;
      return (
        contact.id === other.id &&
        contact.name === other.name &&
        contact.privateAddress === other.privateAddress &&
        contact.bitcoinAddress === other.bitcoinAddress &&
        contact.network === other.network
      );
    })
  );
}
