// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen, within, waitFor } from "@testing-library/react";
import { getGetBitcoinOperationalStatusQueryKey } from "../../api/bitcoin-status";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import { ContactsTab } from "./contacts-tab";
import { createContactBookHarness, type ContactBookHarness } from "./testing/contact-book-harness";
import { SERVER_WALLET_ID } from "./testing/fake-native-book";
import { ContactBookProvider } from "./use-contact-book";
import { waitUntil } from "../../testing/wait";

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const PRIVATE_2 = "velmo1pllhdmn9m42vcsamx24zrxgs3qrl7ahwv4yt4wl";

afterEach(() => {
  delete window.__VELMORANT_HOST__;
});

function renderTab(
  identity: string | null = SERVER_WALLET_ID,
  network?: string,
  prepare?: (harness: ContactBookHarness) => void,
): ContactBookHarness & { user: ReturnType<typeof userEvent.setup> } {
  const harness = createContactBookHarness("jsdom");
  prepare?.(harness);
  const user = userEvent.setup();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  // the wallet's network as the service's status names it (none here: the fetch is refused)
  if (network !== undefined) client.setQueryData(getGetBitcoinOperationalStatusQueryKey(), { configuredNetwork: network });
  render(
    <QueryClientProvider client={client}>
      <ContactBookProvider value={harness.service}>
        <ContactsTab identity={identity} />
      </ContactBookProvider>
    </QueryClientProvider>,
  );
  return { ...harness, user };
}

async function openEditor(user: ReturnType<typeof userEvent.setup>) {
  const add = await screen.findByRole("button", { name: "Add contact" });
  await waitUntil(() => expect(add).toHaveProperty("disabled", false));
  await user.click(add);
}

async function addContact(user: ReturnType<typeof userEvent.setup>, name: string, address: string) {
  await openEditor(user);
  const editor = screen.getByRole("form", { name: "Add contact" });
  await user.click(within(editor).getByLabelText("Contact name"));
  await user.paste(name);
  await user.click(within(editor).getByLabelText("Velmorant Private address (Optional)"));
  await user.paste(address);
  await user.click(within(editor).getByRole("button", { name: "Save contact" }));
}

describe("contacts tab", () => {
  it("shows only the unavailable notice without a session", () => {
    renderTab(null);
    expect(screen.getByRole("status")).toHaveProperty("textContent", "Local contacts are unavailable. Please try again.");
    expect(screen.queryByRole("button", { name: "Add contact" })).toBeNull();
  });

  it("adds a contact, says it was saved, and lists it with its address", async () => {
    const { user, native } = renderTab();
    expect(await screen.findByText("No contacts yet")).toBeTruthy();
    await addContact(user, "  Alice ", PRIVATE);
    expect(await screen.findByText("Contact saved")).toBeTruthy();
    const list = screen.getByRole("list", { name: "Contacts" });
    expect(within(list).getByText("Alice")).toBeTruthy();
    expect(within(list).getByText(PRIVATE)).toBeTruthy();
    expect(native.stored()!.contacts).toHaveLength(1);
  });

  it.each([
    ["regtest", "Regtest"],
    [undefined, "Bitcoin Mainnet"],
  ])("a new contact on a %s wallet starts on %s", async (network, shown) => {
    const { user } = renderTab(SERVER_WALLET_ID, network);
    await openEditor(user);
    const editor = screen.getByRole("form", { name: "Add contact" });
    expect(within(editor).getByRole("combobox").textContent).toBe(shown);
  });

  it("keeps the editor open and shows duplicate for a name that differs only in case", async () => {
    const { user } = renderTab();
    await addContact(user, "Alice", PRIVATE);
    await screen.findByText("Contact saved");
    await addContact(user, "ALICE", PRIVATE_2);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("A contact with this name already exists."));
    expect(screen.getByRole("form", { name: "Add contact" })).toBeTruthy();
  });

  it("disables saving and hints while the form is invalid", async () => {
    const { user } = renderTab();
    await openEditor(user);
    const editor = screen.getByRole("form", { name: "Add contact" });
    expect(within(editor).getByText("Enter a name and at least one valid address.")).toBeTruthy();
    await user.type(within(editor).getByLabelText("Contact name"), "Bob");
    await user.click(within(editor).getByLabelText("Velmorant Private address (Optional)"));
    await user.paste("velmo1broken");
    expect(within(editor).getByRole("button", { name: "Save contact" })).toHaveProperty("disabled", true);
  });

  it("keeps the hint's line when the form becomes valid, so Save contact stays where it was", async () => {
    const { user } = renderTab();
    await openEditor(user);
    const editor = screen.getByRole("form", { name: "Add contact" });
    const hint = within(editor).getByText("Enter a name and at least one valid address.");
    expect(hint.getAttribute("aria-hidden")).toBe("false");
    await user.type(within(editor).getByLabelText("Contact name"), "Bob");
    await user.click(within(editor).getByLabelText("Velmorant Private address (Optional)"));
    await user.paste(PRIVATE);
    const save = within(editor).getByRole("button", { name: "Save contact" });
    expect(save).toHaveProperty("disabled", false);
    // the same line, kept in place unseen (and unread) above the button
    expect(within(editor).getByText("Enter a name and at least one valid address.")).toBe(hint);
    expect(hint.getAttribute("aria-hidden")).toBe("true");
    expect(hint.classList.contains("invisible")).toBe(true);
    expect(hint.compareDocumentPosition(save) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();
  });

  it("shows conflict when another window changed the book, and saves after a refresh", async () => {
    const { user, native } = renderTab();
    await screen.findByText("No contacts yet");
    native.put([{ id: "11111111-1111-4111-8111-111111111111", name: "Zed", privateAddress: PRIVATE_2, bitcoinAddress: "", network: "mainnet" }]);
    await addContact(user, "Alice", PRIVATE);
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toBe("Contact changed or already has a different address. Refresh or edit it in Settings."),
    );
    await user.click(screen.getByRole("button", { name: "Refresh" }));
    expect(await screen.findByText("Zed")).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Save contact" }));
    expect(await screen.findByText("Contact saved")).toBeTruthy();
    expect(native.stored()!.contacts).toHaveLength(2);
  });

  it.each<[string, string]>([
    [
      "unavailable: storage error: No space left on device (os error 28)",
      "Local contacts are unavailable. Please try again. The disk is full: free some space, then try again.",
    ],
    [
      "unavailable: storage error: Read-only file system (os error 30)",
      "Local contacts are unavailable. Please try again. The data folder cannot be written: check its permissions.",
    ],
    [
      "unavailable: storage error: Permission denied (os error 13)",
      "Local contacts are unavailable. Please try again. The data folder cannot be written: check its permissions.",
    ],
    ["unavailable: the contact book file is damaged", "Local contacts are unavailable. Please try again. The contact book file is damaged."],
    [
      "unavailable: the contact book file is damaged or belongs to another wallet",
      "Local contacts are unavailable. Please try again. The contact book file is damaged.",
    ],
    [
      "unavailable: local operating-system protection is unavailable",
      "Local contacts are unavailable. Please try again. The system keyring is locked or not running: unlock it, then try again.",
    ],
    [
      "unavailable: the contact book's key is missing from the operating-system keyring",
      "The saved contacts can no longer be opened: their key is gone from the system keyring. Contacts you add from now on are saved in a new contact book.",
    ],
    [
      "unavailable: the contact book's key is in a keyring other than the default one",
      "The contacts' key is in a keyring other than the default one. Make that keyring the default again in the system's keyring manager, then try again.",
    ],
    [
      "unavailable: local operating-system protection is unavailable: the key is in a locked keyring other than the default one",
      "The contacts' key is in a locked keyring other than the default one. In the system's keyring manager, unlock that keyring and make it the default again, then try again.",
    ],
    [
      "unavailable: local operating-system protection is unavailable: there is no default keyring",
      "The system has no default keyring, so the contacts' key cannot be read. In the system's keyring manager, make the keyring that holds it the default one, then try again.",
    ],
    ["unavailable: storage error: Input/output error (os error 5)", "Local contacts are unavailable. Please try again."],
    ["unavailable: the contact book file is too large", "Local contacts are unavailable. Please try again."],
    ["unavailable", "Local contacts are unavailable. Please try again."],
    ["storage error: No space left on device (os error 28)", "Local contacts are unavailable. Please try again."],
    ["invalid", "Enter a name and at least one valid address."],
  ])("shows the native failure %j as %j", async (failure, shown) => {
    renderTab(SERVER_WALLET_ID, undefined, ({ native }) => {
      native.before = (command) => {
        if (command === "read_contacts_v2") throw failure;
      };
    });
    expect((await screen.findByRole("alert")).textContent).toBe(shown);
  });

  it.each<[string, boolean]>([
    ["unavailable: the contact book's key is missing from the operating-system keyring", true],
    ["unavailable: the contact book's key is in a keyring other than the default one", false],
    ["unavailable: the contact book file is damaged", false],
  ])("after %j, adding a contact is offered: %s", async (failure, offered) => {
    const { user, native } = renderTab(SERVER_WALLET_ID, undefined, ({ native }) => {
      native.put([{ id: "11111111-1111-4111-8111-111111111111", name: "Zed", privateAddress: PRIVATE_2, bitcoinAddress: "", network: "mainnet" }]);
      native.unreadable = failure;
    });
    await screen.findByRole("alert");
    const add = screen.getByRole("button", { name: "Add contact" });
    await waitUntil(() => expect(screen.getByRole("button", { name: "Refresh" })).toHaveProperty("disabled", false));
    expect(add).toHaveProperty("disabled", !offered);
    if (!offered) return;
    // the book the key belonged to is set aside by the native store, and the new contact starts a new one
    expect(screen.getByText("No contacts yet")).toBeTruthy();
    await addContact(user, "Alice", PRIVATE);
    expect(await screen.findByText("Contact saved")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(native.setAside).toHaveLength(1);
    expect(native.stored()!.contacts).toMatchObject([{ name: "Alice", privateAddress: PRIVATE }]);
  });

  it("asks before deleting, and searches by name key", async () => {
    const { user, native } = renderTab();
    await addContact(user, "Alice", PRIVATE);
    await screen.findByText("Contact saved");
    await addContact(user, "Bob", PRIVATE_2);
    await screen.findByText("Bob");
    await user.type(screen.getByRole("searchbox", { name: "Search contacts…" }), "ＢＯ");
    expect(screen.queryByText("Alice")).toBeNull();
    await user.clear(screen.getByRole("searchbox", { name: "Search contacts…" }));
    await user.type(screen.getByRole("searchbox", { name: "Search contacts…" }), "carol");
    expect(screen.getByText("No contacts found")).toBeTruthy();
    await user.clear(screen.getByRole("searchbox", { name: "Search contacts…" }));
    const bob = screen.getByRole("listitem", { name: "Bob" });
    await user.click(within(bob).getByRole("button", { name: "Delete" }));
    const question = within(bob).getByRole("group", { name: "Delete this contact?" });
    await user.click(within(question).getByRole("button", { name: "Delete" }));
    await waitUntil(() => expect(screen.queryByText("Bob")).toBeNull());
    expect(native.stored()!.contacts).toHaveLength(1);
  });
});
