// The contact picker under the send screen's recipient field: choose a saved address of the kind
// being sent, see which contacts already hold the recipient typed, or save that recipient under a
// name. Enter inside the picker never submits the send form.

import { ChevronsUpDown, Save } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { useLocale } from "../../i18n";
import { Button } from "../../ui/button";
import { Input } from "../../ui/input";
import { Popover, PopoverAnchor, PopoverContent } from "../../ui/popover";
import {
  MAX_CONTACT_NAME_LENGTH,
  canonicalContactAddress,
  contactAddressFor,
  saveAddressToContacts,
  searchContacts,
  type ContactAddressKind,
} from "./contact-rules";
import { contactErrorText, contactsText, type ContactsTexts } from "./contacts-text";
import { useContactBook, useContactBookService } from "./use-contact-book";

export interface ContactPickerProps {
  walletId: string | null;
  kind: ContactAddressKind;
  /** The configured Bitcoin network, or null when none is configured. */
  network: string | null;
  /** The recipient text as it stands in the send form. */
  recipient: string;
  disabled?: boolean;
  onPick: (address: string) => void;
}

function keepEnter(event: KeyboardEvent) {
  if (event.key === "Enter") event.preventDefault();
}

export function ContactPicker(props: ContactPickerProps) {
  const { locale } = useLocale();
  // without a wallet (a service session ended or not yet verified) the picker keeps its place,
  // disabled, so the fields below it stay where the pointer expects them
  if (props.walletId === null || props.walletId === "") return <IdlePicker text={contactsText(locale)} />;
  return (
    <PickerBody
      key={`${props.walletId}\u0000${props.kind}\u0000${props.network ?? ""}`}
      {...props}
      walletId={props.walletId}
      text={contactsText(locale)}
    />
  );
}

/** The picker's rows as they stand with a book and nothing to match, every control disabled. */
function IdlePicker({ text }: { text: ContactsTexts }) {
  return (
    <div data-slot="contact-picker" data-idle="true" className="flex flex-col gap-2 text-sm">
      <div className="flex gap-2">
        <Input type="search" value="" readOnly placeholder={text.search} aria-label={text.search} disabled />
        <Button tone="outline" size="icon" aria-label={text.title} aria-expanded={false} disabled>
          <ChevronsUpDown aria-hidden="true" />
        </Button>
      </div>
      <div className="min-h-[1.5em]" />
      <div className="flex flex-wrap items-center gap-2">
        <Button tone="outline" size="sm" disabled>
          <Save aria-hidden="true" />
          {text.saveAddress}
        </Button>
      </div>
      <p className="text-muted-foreground">{text.choose}</p>
    </div>
  );
}

function canonicalFor(address: string, kind: ContactAddressKind, network: string | null): string | null {
  if (kind === "bitcoin" && network === null) return null;
  const canonical = canonicalContactAddress(address, kind, network ?? "mainnet");
  return canonical === "invalid" ? null : canonical;
}

function PickerBody(props: ContactPickerProps & { walletId: string; text: ContactsTexts }) {
  const { walletId, kind, network, recipient, text } = props;
  const disabled = props.disabled === true;
  const { locale } = useLocale();
  const { book, busy, error, errorCause, refresh, change } = useContactBook(walletId);
  const service = useContactBookService();
  const [query, setQuery] = useState("");
  const [open, setOpen] = useState(false);
  const [saveForm, setSaveForm] = useState<{ name: string; address: string } | null>(null);
  const [saved, setSaved] = useState(false);
  const id = useId();
  const anchor = useRef<HTMLDivElement>(null);

  const searchable = book !== null && !busy && !disabled && !(kind === "bitcoin" && network === null);
  const recipientAddress = canonicalFor(recipient, kind, network);
  const offered = useMemo(
    () => (book === null ? [] : searchContacts(book.contacts, query, locale).filter((c) => contactAddressFor(c, kind, network) !== "")),
    [book, query, locale, kind, network],
  );
  const holders = useMemo(
    () =>
      book === null || recipientAddress === null
        ? []
        : searchContacts(book.contacts, "", locale).filter((c) => contactAddressFor(c, kind, network) === recipientAddress),
    [book, recipientAddress, locale, kind, network],
  );

  // The save form belongs to the recipient it was opened for.
  useEffect(() => setSaveForm(null), [recipient]);

  const choose = (address: string) => {
    try {
      service.identityGuard(walletId);
    } catch {
      return;
    }
    const canonical = canonicalFor(address, kind, network);
    if (canonical === null) return;
    props.onPick(canonical);
    setOpen(false);
    setSaveForm(null);
    setQuery("");
  };

  const saveRecipient = async () => {
    if (saveForm === null) return;
    const { name, address } = saveForm;
    const done = await change((contacts) => saveAddressToContacts(contacts, name, address, kind, network ?? "mainnet"));
    if (done) {
      setSaveForm(null);
      setQuery("");
      setSaved(true);
    }
  };

  const listId = `${id}-list`;
  return (
    <div data-slot="contact-picker" className="flex flex-col gap-2 text-sm">
      <Popover open={open && searchable} onOpenChange={setOpen}>
        <PopoverAnchor asChild>
          <div ref={anchor} className="flex gap-2">
            <Input
              type="search"
              value={query}
              maxLength={MAX_CONTACT_NAME_LENGTH}
              placeholder={text.search}
              aria-label={text.search}
              autoComplete="off"
              disabled={!searchable}
              onFocus={() => setOpen(true)}
              onChange={(event) => {
                setQuery(event.target.value);
                setOpen(true);
              }}
              onKeyDown={keepEnter}
            />
            <Button
              tone="outline"
              size="icon"
              aria-label={text.title}
              aria-expanded={open && searchable}
              aria-controls={listId}
              disabled={!searchable}
              onClick={() => setOpen(!open)}
            >
              <ChevronsUpDown aria-hidden="true" />
            </Button>
          </div>
        </PopoverAnchor>
        <PopoverContent
          align="start"
          className="w-(--radix-popover-trigger-width) min-w-72 p-1"
          onOpenAutoFocus={(event) => event.preventDefault()}
          onInteractOutside={(event) => {
            // The search field and the toggle sit outside the list but open and close it themselves.
            if (event.target instanceof Node && anchor.current?.contains(event.target)) event.preventDefault();
          }}
        >
          <ul id={listId} role="listbox" aria-label={text.title} className="flex max-h-64 flex-col overflow-y-auto">
            {offered.length === 0 ? (
              <li className="p-2 text-muted-foreground">{query.trim() !== "" ? text.noMatches : text.empty}</li>
            ) : (
              offered.map((contact) => {
                const address = contactAddressFor(contact, kind, network);
                return (
                  <li
                    key={contact.id}
                    role="option"
                    aria-selected={address === recipientAddress}
                    tabIndex={0}
                    className="flex cursor-pointer flex-col rounded-sm p-2 hover:bg-muted focus-visible:bg-muted"
                    onClick={() => choose(address)}
                    onKeyDown={(event) => {
                      if (event.key === "Enter" || event.key === " ") {
                        event.preventDefault();
                        choose(address);
                      }
                    }}
                  >
                    <span dir="auto" className="font-medium">
                      {contact.name}
                    </span>
                    <span dir="ltr" className="break-all font-mono text-xs text-muted-foreground">
                      {address}
                    </span>
                  </li>
                );
              })
            )}
          </ul>
        </PopoverContent>
      </Popover>

      {/* the line of the contacts holding the recipient is held while none does, so the send
          form's rows below stay where they are when one comes */}
      <div className="min-h-[1.5em]">
        {holders.length > 0 && (
          <p>
            {text.title}: <span dir="auto">{holders.map((c) => c.name).join(", ")}</span>
          </p>
        )}
      </div>

      <div className="flex flex-wrap items-center gap-2">
        <Button
          tone="outline"
          size="sm"
          disabled={recipientAddress === null || book === null || busy || disabled}
          onClick={() => {
            if (recipientAddress === null) return;
            setSaved(false);
            setSaveForm({ name: query.trim(), address: recipientAddress });
          }}
        >
          <Save aria-hidden="true" />
          {text.saveAddress}
        </Button>
        {saved && <span role="status">{text.saved}</span>}
      </div>

      {saveForm !== null && (
        <div role="group" aria-label={text.saveAddress} className="flex flex-wrap items-center gap-2">
          <Input
            value={saveForm.name}
            maxLength={MAX_CONTACT_NAME_LENGTH}
            aria-label={text.name}
            placeholder={text.name}
            dir="auto"
            autoComplete="off"
            disabled={busy}
            className="max-w-64"
            onChange={(event) => setSaveForm({ ...saveForm, name: event.target.value })}
            onKeyDown={keepEnter}
          />
          <Button
            size="sm"
            disabled={saveForm.name.trim() === "" || recipientAddress !== saveForm.address || busy}
            onClick={() => void saveRecipient()}
          >
            {text.save}
          </Button>
          <Button tone="outline" size="sm" onClick={() => setSaveForm(null)}>
            {text.cancel}
          </Button>
        </div>
      )}

      {error !== null ? (
        <p role="alert" className="flex items-center gap-2 text-destructive">
          {contactErrorText(text, error, errorCause)}
          <Button tone="outline" size="sm" onClick={refresh} disabled={busy}>
            {text.retry}
          </Button>
        </p>
      ) : (
        <p className="text-muted-foreground">{text.choose}</p>
      )}
    </div>
  );
}
