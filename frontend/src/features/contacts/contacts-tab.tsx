// The contacts tab of the settings page: the wallet's private address book, searched by name,
// with an editor for one contact at a time and an in-place question before a contact is deleted.

import { BookUser, Pencil, Plus, RefreshCw, Trash2 } from "lucide-react";
import { useId, useMemo, useState, type FormEvent } from "react";
import { useLocale } from "../../i18n";
import type { BitcoinNetwork } from "../../lib/bitcoin-address";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { Input } from "../../ui/input";
import { Label } from "../../ui/label";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../ui/select";
import { Spinner } from "../../ui/spinner";
import {
  EMPTY_CONTACT_FORM,
  MAX_CONTACT_ADDRESS_LENGTH,
  MAX_CONTACT_NAME_LENGTH,
  contactFormValues,
  searchContacts,
  upsertContact,
  validateContactForm,
  type Contact,
  type ContactFormValues,
} from "./contact-rules";
import { contactErrorText, contactsText, type ContactsTexts } from "./contacts-text";
import { networkLabel } from "./network-label";
import { useContactBook } from "./use-contact-book";
import { useGetBitcoinOperationalStatus } from "../../api/bitcoin-status";

export const CONTACTS_SEARCH_ID = "settings-panel-contacts-first";

interface Editor {
  /** The contact being edited, or null for a new one. */
  contact: Contact | null;
  values: ContactFormValues;
}

export function ContactsTab({ identity }: { identity: string | null }) {
  const { locale } = useLocale();
  const text = contactsText(locale);
  if (identity === null) {
    return (
      <div role="status" data-slot="contacts-unavailable" className="rounded-md border border-border p-4 text-sm text-muted-foreground">
        {text.unavailable}
      </div>
    );
  }
  return <ContactsPanel key={identity} identity={identity} text={text} />;
}

function ContactsPanel({ identity, text }: { identity: string; text: ContactsTexts }) {
  const { locale } = useLocale();
  const { book, busy, error, errorCause, refresh, change } = useContactBook(identity);
  const [query, setQuery] = useState("");
  const [editor, setEditor] = useState<Editor | null>(null);
  const [removing, setRemoving] = useState<Contact | null>(null);
  const [saved, setSaved] = useState(false);
  // a new contact starts on the wallet's own network (a regtest wallet pays regtest addresses)
  const status = useGetBitcoinOperationalStatus({ query: { retry: false, staleTime: Infinity } });
  const chain = status.data?.configuredNetwork;
  const walletNetwork: BitcoinNetwork | undefined = chain === "mainnet" || chain === "signet" || chain === "regtest" ? chain : undefined;
  const shown = useMemo(() => (book === null ? [] : searchContacts(book.contacts, query, locale)), [book, query, locale]);

  const openEditor = (contact: Contact | null) => {
    setRemoving(null);
    setSaved(false);
    setEditor({
      contact,
      values: contact === null ? { ...EMPTY_CONTACT_FORM, network: walletNetwork ?? EMPTY_CONTACT_FORM.network } : contactFormValues(contact),
    });
  };

  const save = async () => {
    if (editor === null) return;
    const { contact, values } = editor;
    const done = await change((contacts) => upsertContact(contacts, values, contact?.id));
    if (done) {
      setEditor(null);
      setSaved(true);
    }
  };

  const remove = async (contact: Contact) => {
    const done = await change((contacts) => contacts.filter((c) => c.id !== contact.id));
    if (done) setRemoving(null);
  };

  return (
    <section aria-labelledby={`${CONTACTS_SEARCH_ID}-title`} className="flex flex-col gap-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex flex-col gap-1">
          <h2 id={`${CONTACTS_SEARCH_ID}-title`} className="flex items-center gap-2 text-lg font-semibold">
            <BookUser aria-hidden="true" className="size-5" />
            {text.title}
          </h2>
          <p className="text-sm text-muted-foreground">{text.privacy}</p>
        </div>
        <Button onClick={() => openEditor(null)} disabled={book === null || busy}>
          <Plus aria-hidden="true" />
          {text.add}
        </Button>
      </header>

      <div className="flex gap-2">
        <Input
          id={CONTACTS_SEARCH_ID}
          type="search"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
          placeholder={text.search}
          aria-label={text.search}
          autoComplete="off"
        />
        <Button tone="outline" onClick={refresh} disabled={busy}>
          <RefreshCw aria-hidden="true" />
          {text.retry}
        </Button>
      </div>

      {error !== null && (
        <p role="alert" className="rounded-md border border-destructive/50 p-3 text-sm text-destructive">
          {contactErrorText(text, error, errorCause)}
        </p>
      )}
      {saved && (
        <p role="status" className="text-sm text-success">
          {text.saved}
        </p>
      )}

      {editor !== null && (
        <ContactEditor
          editor={editor}
          text={text}
          busy={busy}
          hasBook={book !== null}
          onChange={(values) => setEditor({ ...editor, values })}
          onSave={save}
          onCancel={() => setEditor(null)}
          walletNetwork={walletNetwork}
        />
      )}

      {book === null && busy ? (
        <div className="flex justify-center p-6">
          <Spinner label={text.title} className="size-6" />
        </div>
      ) : book !== null && shown.length === 0 ? (
        <p className="rounded-md border border-dashed border-border p-6 text-center text-sm text-muted-foreground">
          {query.trim() !== "" ? text.noMatches : text.empty}
        </p>
      ) : (
        <ul aria-label={text.title} className="flex flex-col gap-2">
          {shown.map((contact) => (
            <ContactRow
              key={contact.id}
              contact={contact}
              text={text}
              busy={busy}
              confirming={removing?.id === contact.id}
              onEdit={() => openEditor(contact)}
              onAskRemove={() => {
                setEditor(null);
                setSaved(false);
                setRemoving(contact);
              }}
              onRemove={() => void remove(contact)}
              onCancelRemove={() => setRemoving(null)}
            />
          ))}
        </ul>
      )}
    </section>
  );
}

function ContactRow(props: {
  contact: Contact;
  text: ContactsTexts;
  busy: boolean;
  confirming: boolean;
  onEdit: () => void;
  onAskRemove: () => void;
  onRemove: () => void;
  onCancelRemove: () => void;
}) {
  const { contact, text, busy, confirming } = props;
  const { locale } = useLocale();
  const nameId = useId();
  const initial = Array.from(contact.name)[0]?.toLocaleUpperCase(locale) ?? "";
  return (
    <li aria-labelledby={nameId} className="flex flex-col gap-2 rounded-md border border-border p-3">
      <div className="flex items-center gap-3">
        <span aria-hidden="true" className="flex size-9 shrink-0 items-center justify-center rounded-full bg-muted font-semibold">
          {initial}
        </span>
        <span id={nameId} dir="auto" className="min-w-0 flex-1 truncate font-medium">
          {contact.name}
        </span>
        <Button tone="ghost" size="sm" onClick={props.onEdit} disabled={busy} aria-describedby={nameId}>
          <Pencil aria-hidden="true" />
          {text.edit}
        </Button>
        <Button tone="ghost" size="sm" onClick={props.onAskRemove} disabled={busy} aria-describedby={nameId}>
          <Trash2 aria-hidden="true" />
          {text.remove}
        </Button>
      </div>
      <dl className="grid gap-1 text-xs">
        {contact.privateAddress !== "" && (
          <div>
            <dt className="text-muted-foreground">{text.privateAddress}</dt>
            <dd dir="ltr" className="break-all font-mono select-all">
              {contact.privateAddress}
            </dd>
          </div>
        )}
        {contact.bitcoinAddress !== "" && (
          <div>
            <dt className="text-muted-foreground">{text.bitcoinAddress}</dt>
            <dd className="break-all">
              <span dir="ltr" className="font-mono select-all">
                {contact.bitcoinAddress}
              </span>
              {" · "}
              {networkLabel(contact.network)}
            </dd>
          </div>
        )}
      </dl>
      {confirming && (
        <div role="group" aria-label={text.confirmRemove} className="flex flex-wrap items-center gap-2 text-sm">
          <span>
            {text.confirmRemove} <span dir="auto">{contact.name}</span>
          </span>
          <Button tone="danger" size="sm" onClick={props.onRemove} disabled={busy}>
            {text.remove}
          </Button>
          <Button tone="outline" size="sm" onClick={props.onCancelRemove}>
            {text.cancel}
          </Button>
        </div>
      )}
    </li>
  );
}

function ContactEditor(props: {
  editor: Editor;
  text: ContactsTexts;
  busy: boolean;
  hasBook: boolean;
  onChange: (values: ContactFormValues) => void;
  onSave: () => void;
  onCancel: () => void;
  /** The wallet's own network, offered in the network choice. */
  walletNetwork?: BitcoinNetwork;
}) {
  const { editor, text, busy, hasBook } = props;
  const id = useId();
  const values = editor.values;
  const invalid = validateContactForm(values) === "invalid";
  const networks: BitcoinNetwork[] = ["mainnet"];
  // besides mainnet: the network of the contact being edited, and the one a new contact started on
  for (const network of ["regtest", "signet"] as const) {
    if (editor.contact?.network === network || (editor.contact === null && editor.values.network === network) || props.walletNetwork === network) networks.push(network);
  }
  const set = (member: keyof ContactFormValues) => (value: string) => props.onChange({ ...values, [member]: value });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (!invalid && !busy && hasBook) props.onSave();
  };

  return (
    <form aria-labelledby={`${id}-heading`} onSubmit={submit} className="flex flex-col gap-3 rounded-md border border-border p-4">
      <h3 id={`${id}-heading`} className="font-semibold">
        {editor.contact === null ? text.add : text.edit}
      </h3>
      <div className="flex flex-col gap-1.5">
        <Label htmlFor={`${id}-name`}>{text.name}</Label>
        <Input
          id={`${id}-name`}
          value={values.name}
          maxLength={MAX_CONTACT_NAME_LENGTH}
          disabled={busy}
          dir="auto"
          autoComplete="off"
          onChange={(event) => set("name")(event.target.value)}
        />
      </div>
      <AddressField
        id={`${id}-private`}
        label={`${text.privateAddress} (${text.optional})`}
        value={values.privateAddress}
        disabled={busy}
        onChange={set("privateAddress")}
      />
      <div className="flex flex-col gap-1.5">
        <Label id={`${id}-network-label`} htmlFor={`${id}-network`}>
          {text.network}
        </Label>
        <Select value={values.network} onValueChange={set("network")} disabled={busy}>
          <SelectTrigger id={`${id}-network`} aria-labelledby={`${id}-network-label`}>
            <SelectValue />
          </SelectTrigger>
          <SelectContent>
            {networks.map((network) => (
              <SelectItem key={network} value={network}>
                {networkLabel(network)}
              </SelectItem>
            ))}
          </SelectContent>
        </Select>
      </div>
      <AddressField
        id={`${id}-bitcoin`}
        label={`${text.bitcoinAddress} (${text.optional})`}
        value={values.bitcoinAddress}
        disabled={busy}
        onChange={set("bitcoinAddress")}
      />
      {/* the hint keeps its line when it goes, so "Save contact" stays under the pointer */}
      <p aria-hidden={!invalid} className={cn("text-sm text-muted-foreground", !invalid && "invisible")}>
        {text.invalid}
      </p>
      <div className="flex gap-2">
        <Button type="submit" disabled={invalid || busy || !hasBook}>
          {text.save}
        </Button>
        <Button tone="outline" onClick={props.onCancel}>
          {text.cancel}
        </Button>
      </div>
    </form>
  );
}

function AddressField(props: { id: string; label: string; value: string; disabled: boolean; onChange: (value: string) => void }) {
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor={props.id}>{props.label}</Label>
      <Input
        id={props.id}
        value={props.value}
        maxLength={MAX_CONTACT_ADDRESS_LENGTH}
        disabled={props.disabled}
        dir="ltr"
        spellCheck={false}
        autoComplete="off"
        className="font-mono"
        onChange={(event) => props.onChange(event.target.value)}
      />
    </div>
  );
}
