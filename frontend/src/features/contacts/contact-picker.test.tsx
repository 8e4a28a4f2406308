// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ContactPicker } from "./contact-picker";
import { createContactBookHarness } from "./testing/contact-book-harness";
import { SERVER_WALLET_ID } from "./testing/fake-native-book";
import { ContactBookProvider } from "./use-contact-book";
import { waitUntil } from "../../testing/wait";

const PRIVATE = "velmo1pqqgjyv6y24n80zye42aueh0wluqpzg3ne426f4";
const SIGNET = "tb1qw508d6qejxtdg4y5r3zarvary0c5xw7kxpjzsx";
const REGTEST = "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080";

const book = [
  { id: "11111111-1111-4111-8111-111111111111", name: "Alice", privateAddress: PRIVATE, bitcoinAddress: "", network: "mainnet" },
  { id: "22222222-2222-4222-8222-222222222222", name: "Bob", privateAddress: "", bitcoinAddress: SIGNET, network: "signet" },
  { id: "33333333-3333-4333-8333-333333333333", name: "Carol", privateAddress: "", bitcoinAddress: REGTEST, network: "regtest" },
];

afterEach(() => {
  delete window.__VELMORANT_HOST__;
});

function SendForm({ kind, network, onSubmit }: { kind: "private" | "bitcoin"; network: string | null; onSubmit: () => void }) {
  const [recipient, setRecipient] = useState("");
  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        onSubmit();
      }}
    >
      <input aria-label="Recipient" value={recipient} onChange={(event) => setRecipient(event.target.value)} />
      <ContactPicker walletId={SERVER_WALLET_ID} kind={kind} network={network} recipient={recipient} onPick={setRecipient} />
    </form>
  );
}

function renderPicker(kind: "private" | "bitcoin", network: string | null) {
  const harness = createContactBookHarness("jsdom");
  harness.native.put(book);
  const onSubmit = vi.fn();
  const user = userEvent.setup();
  render(
    <ContactBookProvider value={harness.service}>
      <SendForm kind={kind} network={network} onSubmit={onSubmit} />
    </ContactBookProvider>,
  );
  return { ...harness, user, onSubmit };
}

describe("contact picker", () => {
  it("offers only Bitcoin contacts on the configured network and fills the recipient with the pick", async () => {
    const { user } = renderPicker("bitcoin", "signet");
    const search = await screen.findByRole("searchbox", { name: "Search contacts…" });
    await waitUntil(() => expect(search).toHaveProperty("disabled", false));
    await user.click(search);
    const list = await screen.findByRole("listbox", { name: "Contacts" });
    expect(within(list).getAllByRole("option").map((o) => o.textContent)).toStrictEqual([`Bob${SIGNET}`]);
    await user.click(within(list).getByRole("option"));
    expect(screen.getByLabelText("Recipient")).toHaveProperty("value", SIGNET);
    expect(screen.getByText(`Contacts:`, { exact: false }).textContent).toBe("Contacts: Bob");
  });

  it("is disabled for Bitcoin without a configured network", async () => {
    renderPicker("bitcoin", null);
    await screen.findByText("Select a contact to fill the recipient address.");
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.getByRole("searchbox", { name: "Search contacts…" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Contacts" })).toHaveProperty("disabled", true);
  });

  it("keeps its rows in place, disabled, when the service session ends", async () => {
    const harness = createContactBookHarness("jsdom");
    harness.native.put(book);
    const picker = (walletId: string | null) => (
      <ContactBookProvider value={harness.service}>
        <ContactPicker walletId={walletId} kind="private" network={null} recipient="" onPick={() => {}} />
      </ContactBookProvider>
    );
    const { container, rerender } = render(picker(SERVER_WALLET_ID));
    const search = await screen.findByRole("searchbox", { name: "Search contacts…" });
    await waitUntil(() => expect(search).toHaveProperty("disabled", false));
    /** The picker's rows: the element and its controls' names, row by row. */
    const rows = () =>
      [...container.querySelector('[data-slot="contact-picker"]')!.children].map((row) => [
        row.tagName,
        [...row.querySelectorAll("input, button")].map((control) => control.getAttribute("aria-label") ?? control.textContent),
      ]);
    const live = rows();
    rerender(picker(null));
    expect(rows()).toStrictEqual(live);
    expect(screen.getByRole("searchbox", { name: "Search contacts…" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Contacts" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Save address" })).toHaveProperty("disabled", true);
    expect(screen.getByText("Select a contact to fill the recipient address.")).toBeTruthy();
  });

  it("never submits the send form on Enter", async () => {
    const { user, onSubmit } = renderPicker("private", null);
    const search = await screen.findByRole("searchbox", { name: "Search contacts…" });
    await waitUntil(() => expect(search).toHaveProperty("disabled", false));
    await user.type(search, "ali{Enter}");
    expect(onSubmit).not.toHaveBeenCalled();
  });

  it("saves a typed recipient under the searched name", async () => {
    const { user, native } = renderPicker("bitcoin", "regtest");
    const search = await screen.findByRole("searchbox", { name: "Search contacts…" });
    await waitUntil(() => expect(search).toHaveProperty("disabled", false));
    const other = "bcrt1p0xlxvlhemja6c4dqv22uapctqupfhlxm9h8z3k2e72q4k9hcz7vqc8gma6";
    await user.click(screen.getByLabelText("Recipient"));
    await user.paste(other.toUpperCase());
    await user.type(search, "  Dave ");
    await user.keyboard("{Escape}");
    await user.click(screen.getByRole("button", { name: "Save address" }));
    const form = screen.getByRole("group", { name: "Save address" });
    expect(within(form).getByRole("textbox", { name: "Contact name" })).toHaveProperty("value", "Dave");
    await user.click(within(form).getByRole("button", { name: "Save contact" }));
    expect(await screen.findByText("Contact saved")).toBeTruthy();
    expect(native.stored()!.contacts.at(-1)).toMatchObject({ name: "Dave", bitcoinAddress: other, network: "regtest" });
  });
});
