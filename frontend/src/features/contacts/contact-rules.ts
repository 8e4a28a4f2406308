// The page's rules for contacts. They mirror the native store's rules (which decide finally) and
// are a little stricter: names are unique by their name key, and addresses are checked for the
// network and kind they are offered for.

import { validateBitcoinDestination, isBitcoinNetwork, type BitcoinNetwork } from "../../lib/bitcoin-address";
import { decodePrivateAddress } from "../../lib/private-address";
import { collator } from "../../lib/intl-formats";
import { ContactError } from "./contact-error";

export interface Contact {
  id: string;
  name: string;
  /** A private address in lower case, or empty. */
  privateAddress: string;
  /** A canonical Bitcoin address for `network`, or empty. */
  bitcoinAddress: string;
  /** "mainnet" whenever `bitcoinAddress` is empty. */
  network: BitcoinNetwork;
}

export type CleanContact = Omit<Contact, "id">;

/** What the editor holds, as typed. */
export interface ContactFormValues {
  name: string;
  privateAddress: string;
  bitcoinAddress: string;
  network: string;
}

export type ContactAddressKind = "private" | "bitcoin";

export const MAX_CONTACTS = 500;
export const MAX_CONTACT_NAME_LENGTH = 80;
export const MAX_CONTACT_ADDRESS_LENGTH = 160;

export const EMPTY_CONTACT_FORM: ContactFormValues = Object.freeze({
  name: "",
  privateAddress: "",
  bitcoinAddress: "",
  network: "mainnet",
});

// Control characters and the directional embeddings, overrides and isolates.
const FORBIDDEN_NAME_CHARACTER = /[\u0000-\u001f\u007f-\u009f\u202a-\u202e\u2066-\u2069]/u;
const ADDRESS_CHARACTERS = /^[A-Za-z0-9]+$/;

/** The key names are compared and searched by: trimmed, NFKC-normalised, lower case. */
export function contactNameKey(name: string): string {
  return name.trim().normalize("NFKC").toLowerCase();
}

/** The address as the book stores it, or "invalid" when it is not one of the kind on the network. */
export function canonicalContactAddress(address: string, kind: ContactAddressKind, network: string): string | "invalid" {
  const trimmed = typeof address === "string" ? address.trim() : "";
  if (trimmed === "" || trimmed.length > MAX_CONTACT_ADDRESS_LENGTH || !ADDRESS_CHARACTERS.test(trimmed)) return "invalid";
  try {
    if (kind === "private") {
      decodePrivateAddress(trimmed);
      return trimmed.toLowerCase();
    }
    if (kind === "bitcoin" && isBitcoinNetwork(network)) return validateBitcoinDestination(trimmed, network).canonicalAddress;
  } catch {
    // any refusal of the address reads as "invalid"
  }
  return "invalid";
}

function cleanName(name: unknown): string | null {
  if (typeof name !== "string") return null;
  const cleaned = name.trim().normalize("NFC");
  if (cleaned === "" || cleaned.length > MAX_CONTACT_NAME_LENGTH || FORBIDDEN_NAME_CHARACTER.test(cleaned)) return null;
  return cleaned;
}

function isBlank(value: unknown): boolean {
  return typeof value !== "string" || value.trim() === "";
}

/** The contact the form describes, cleaned, or "invalid". */
export function validateContactForm(values: ContactFormValues): CleanContact | "invalid" {
  const name = cleanName(values.name);
  if (name === null || !isBitcoinNetwork(values.network)) return "invalid";
  const network = values.network;
  let privateAddress = "";
  let bitcoinAddress = "";
  if (!isBlank(values.privateAddress)) {
    const canonical = canonicalContactAddress(values.privateAddress, "private", network);
    if (canonical === "invalid") return "invalid";
    privateAddress = canonical;
  }
  if (!isBlank(values.bitcoinAddress)) {
    const canonical = canonicalContactAddress(values.bitcoinAddress, "bitcoin", network);
    if (canonical === "invalid") return "invalid";
    bitcoinAddress = canonical;
  }
  if (privateAddress === "" && bitcoinAddress === "") return "invalid";
  return { name, privateAddress, bitcoinAddress, network: bitcoinAddress === "" ? "mainnet" : network };
}

/** The form values that show a stored contact in the editor. */
export function contactFormValues(contact: Contact): ContactFormValues {
  return {
    name: contact.name,
    privateAddress: contact.privateAddress,
    bitcoinAddress: contact.bitcoinAddress,
    network: contact.network,
  };
}

/**
 * The list with the form's contact added (no id) or replacing the contact with that id, in place.
 * Throws a ContactError: "invalid" form, "duplicate" name key, "conflict" for an id no longer in
 * the list, "unavailable" when the book is full.
 */
export function upsertContact(contacts: readonly Contact[], values: ContactFormValues, id?: string): Contact[] {
  const clean = validateContactForm(values);
  if (clean === "invalid") throw new ContactError("invalid");
  const key = contactNameKey(clean.name);
  if (contacts.some((contact) => contact.id !== id && contactNameKey(contact.name) === key)) {
    throw new ContactError("duplicate");
  }
  if (id !== undefined) {
    const index = contacts.findIndex((contact) => contact.id === id);
    if (index < 0) throw new ContactError("conflict");
    const next = contacts.slice();
    next[index] = { id, ...clean };
    return next;
  }
  if (contacts.length >= MAX_CONTACTS) throw new ContactError("unavailable");
  return [...contacts, { id: crypto.randomUUID(), ...clean }];
}

/**
 * Saves one address under a name, from the send screen: a new contact, or the address added to
 * the contact of that name when it does not already hold a different one of the kind.
 */
export function saveAddressToContacts(
  contacts: readonly Contact[],
  name: string,
  address: string,
  kind: ContactAddressKind,
  network: string,
): Contact[] {
  const canonical = canonicalContactAddress(address, kind, network);
  if (canonical === "invalid") throw new ContactError("invalid");
  const key = contactNameKey(name);
  const existing = contacts.find((contact) => contactNameKey(contact.name) === key);
  if (existing === undefined) {
    const values: ContactFormValues =
      kind === "private"
        ? { name, privateAddress: canonical, bitcoinAddress: "", network: "mainnet" }
        : { name, privateAddress: "", bitcoinAddress: canonical, network };
    return upsertContact(contacts, values);
  }
  const values = contactFormValues(existing);
  if (kind === "private") {
    if (existing.privateAddress !== "" && existing.privateAddress !== canonical) throw new ContactError("conflict");
    values.privateAddress = canonical;
  } else {
    if (existing.bitcoinAddress !== "" && (existing.network !== network || existing.bitcoinAddress !== canonical)) {
      throw new ContactError("conflict");
    }
    values.bitcoinAddress = canonical;
    values.network = network;
  }
  return upsertContact(contacts, values, existing.id);
}

/** The contact's address of the kind; a Bitcoin address only on the network asked for. */
export function contactAddressFor(contact: Contact, kind: ContactAddressKind, network: string | null): string {
  if (kind === "private") return contact.privateAddress;
  return contact.network === network ? contact.bitcoinAddress : "";
}

/** Contacts whose name key contains the query's, sorted by name in the locale's collation. */
export function searchContacts(contacts: readonly Contact[], query: string, locale: string): Contact[] {
  const key = contactNameKey(query);
  const order = collator(locale);
  return contacts
    .filter((contact) => key === "" || contactNameKey(contact.name).includes(key))
    .sort((a, b) => order.compare(a.name, b.name));
}
