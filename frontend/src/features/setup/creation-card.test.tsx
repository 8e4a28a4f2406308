// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CREATION_NOTICE, CREATION_NOTICE_MS, CreationCard } from "./creation-card";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const WALLET = "fedcba9876543210fedcba9876543210";
const WORDS = Array.from({ length: 24 }, (_, i) => `word${String.fromCharCode(97 + i)}`);
const staged = { wallet: { wallet_id: WALLET }, recovery_words: WORDS, verification_indices: [2, 11, 24] };
const GOOD = "Abcdefghij1!";

let container: HTMLElement;
let root: Root;
let invoke: ReturnType<typeof vi.fn>;

beforeEach(() => {
  container = document.createElement("div");
  document.body.append(container);
  root = createRoot(container);
  invoke = vi.fn(async (command: string) => (command === "create_wallet" ? staged : null));
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() };
});

afterEach(() => {
  act(() => root.unmount());
  container.remove();
  vi.useRealTimers();
});

function render(onCreated = vi.fn(), resetSession = vi.fn()) {
  act(() => root.render(<CreationCard onCreated={onCreated} resetSession={resetSession} />));
  return { onCreated, resetSession };
}

const byId = (id: string) => container.querySelector<HTMLInputElement>(`#${id}`)!;
const button = (name: string) => [...container.querySelectorAll("button")].find((b) => b.textContent?.trim() === name);
const textOf = () => container.textContent ?? "";
const calls = (command: string) => invoke.mock.calls.filter(([name]) => name === command);

async function type(element: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  await act(async () => {
    setter.call(element, value);
    element.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

async function fill(name: string, password: string, confirmation: string) {
  await type(byId("create-wallet-name"), name);
  await type(byId("create-pwd"), password);
  await type(byId("create-pwd-confirm"), confirmation);
}

async function click(name: string) {
  const element = button(name);
  if (element === undefined) throw new Error(`no button "${name}" in: ${textOf()}`);
  await act(async () => element.click());
}

async function reachWords() {
  await fill("Savings", GOOD, GOOD);
  await click("Generate Wallet");
}

describe("creation form", () => {
  it.each([
    ["a good form", "Savings", GOOD, GOOD, true],
    ["11 code points", "Savings", "Abcdefghi1!", "Abcdefghi1!", false],
    ["129 code points", "Savings", `A1!${"b".repeat(126)}`, `A1!${"b".repeat(126)}`, false],
    ["12 astral letters", "Savings", `${"\u{1D400}".repeat(10)}1!`, `${"\u{1D400}".repeat(10)}1!`, true],
    ["a differing confirmation", "Savings", GOOD, `${GOOD}x`, false],
    ["a name of spaces", "   ", GOOD, GOOD, false],
  ])("%s: Generate Wallet enabled %s", async (_name, name, password, confirmation, enabled) => {
    render();
    await fill(name, password, confirmation);
    expect(button("Generate Wallet")!.disabled).toBe(!enabled);
    expect(button("Generate Wallet")!.getAttribute("data-password-policy")).toBe("true");
  });

  it("shows the mismatch line only for a non-empty differing confirmation", async () => {
    render();
    await fill("Savings", GOOD, "");
    expect(textOf()).not.toContain("Passwords do not match");
    await type(byId("create-pwd-confirm"), "Abc");
    expect(textOf()).toContain("Passwords do not match");
  });

  it("limits the name to 64 UTF-16 units and masks both passwords", () => {
    render();
    expect(byId("create-wallet-name").maxLength).toBe(64);
    expect(byId("create-pwd").type).toBe("password");
    expect(byId("create-pwd-confirm").type).toBe("password");
  });

  it("empties the password fields as the call is issued, and shows the notice after 30 s", async () => {
    vi.useFakeTimers();
    let answer: (value: unknown) => void = () => {};
    invoke.mockImplementation((command: string) =>
      command === "create_wallet" ? new Promise((resolve) => (answer = resolve)) : Promise.resolve(null),
    );
    render();
    await fill("Savings", GOOD, GOOD);
    await click("Generate Wallet");
    expect(calls("create_wallet")[0]![1]).toEqual({ password: GOOD, walletName: "Savings", passwordConfirmation: GOOD });
    expect(byId("create-pwd").value).toBe("");
    expect(byId("create-pwd-confirm").value).toBe("");
    await act(async () => vi.advanceTimersByTime(CREATION_NOTICE_MS - 1));
    expect(textOf()).not.toContain(CREATION_NOTICE);
    await act(async () => vi.advanceTimersByTime(1));
    expect(textOf()).toContain(CREATION_NOTICE);
    await act(async () => answer(staged));
    expect(container.querySelectorAll('[data-testid="recovery-word"]')).toHaveLength(24);
  });

  it("shows a native refusal and keeps the password fields empty", async () => {
    invoke.mockImplementation(async (command: string) => {
      if (command === "create_wallet") throw "PASSWORD_POLICY_INVALID";
      return null;
    });
    render();
    await reachWords();
    expect(container.querySelector('[role="alert"]')!.textContent).toBe("PASSWORD_POLICY_INVALID");
    expect(byId("create-pwd").value).toBe("");
  });
});

describe("recovery words", () => {
  it("shows the 24 words once, without a copy button", async () => {
    const { resetSession } = render();
    await reachWords();
    expect(resetSession).toHaveBeenCalledTimes(1);
    const cells = [...container.querySelectorAll(".qor-recovery-words li")].map((li) => li.textContent);
    expect(cells).toEqual(WORDS.map((word, i) => `${i + 1}.${word}`));
    expect(button("Copy")).toBeUndefined();
  });

  it("refuses wrong words locally and sends nothing", async () => {
    render();
    await reachWords();
    await click("Verify Backup");
    const fields = [...container.querySelectorAll<HTMLInputElement>("input")];
    expect([...container.querySelectorAll("label")].map((l) => l.textContent)).toEqual(["Word 2", "Word 11", "Word 24"]);
    await type(fields[0]!, WORDS[10]!); // the right words at the wrong rows
    await type(fields[1]!, WORDS[1]!);
    await type(fields[2]!, WORDS[23]!);
    await click("Verify & Complete");
    expect(textOf()).toContain("Incorrect recovery words. Please check your backup carefully.");
    expect(calls("verify_recovery_words")).toHaveLength(0);
  });

  it("checks three words typed with capitals and spaces and completes", async () => {
    const { onCreated, resetSession } = render();
    await reachWords();
    await click("Verify Backup");
    const fields = [...container.querySelectorAll<HTMLInputElement>("input")];
    await type(fields[0]!, ` ${WORDS[1]!.toUpperCase()} `);
    await type(fields[1]!, `Wordk`);
    await type(fields[2]!, `${WORDS[23]}\t`);
    await click("Verify & Complete");
    expect(calls("verify_recovery_words")[0]![1]).toEqual({
      walletId: WALLET,
      indices: [2, 11, 24],
      words: [WORDS[1], WORDS[10], WORDS[23]],
    });
    expect(resetSession).toHaveBeenCalledTimes(2);
    expect(onCreated).toHaveBeenCalledTimes(1);
    act(() => root.unmount());
    root = createRoot(container);
    expect(calls("cancel_wallet_creation")).toHaveLength(0);
  });

  it("Back from the check empties the entered words and shows the words again", async () => {
    render();
    await reachWords();
    await click("Verify Backup");
    await type(container.querySelector<HTMLInputElement>("input")!, "worda");
    await click("Back");
    expect(container.querySelectorAll('[data-testid="recovery-word"]')).toHaveLength(24);
    await click("Verify Backup");
    expect(container.querySelector<HTMLInputElement>("input")!.value).toBe("");
  });

  it("leaving with a staged wallet cancels it", async () => {
    render();
    await reachWords();
    act(() => root.unmount());
    root = createRoot(container);
    expect(calls("cancel_wallet_creation")).toEqual([["cancel_wallet_creation", { walletId: WALLET }]]);
  });

  it("a creation that answers after the card left is cancelled at once", async () => {
    let answer: (value: unknown) => void = () => {};
    invoke.mockImplementation((command: string) =>
      command === "create_wallet" ? new Promise((resolve) => (answer = resolve)) : Promise.resolve(null),
    );
    render();
    await reachWords();
    act(() => root.unmount());
    root = createRoot(container);
    await act(async () => answer(staged));
    expect(calls("cancel_wallet_creation")).toEqual([["cancel_wallet_creation", { walletId: WALLET }]]);
  });
});
