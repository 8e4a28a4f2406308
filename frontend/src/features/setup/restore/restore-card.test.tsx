// @vitest-environment jsdom
// @vitest-environment-options {"url": "http://velmorant.localhost/index.html"}
import { cleanup, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LOCALE_STORAGE_KEY } from "../../../i18n/locales";
import { TestProviders } from "../../../testing/test-providers";
import { RestoreCard } from "./restore-card";
import { COMPLETION_FAILED, FACTOR_REJECTED, RESTORE_NOT_AUTHORISED } from "./restore-rules";

const PASSWORD = "Restore-Horse-7";
const PHRASE = Array.from({ length: 12 }, () => "abandon").join(" ");
const WALLET = { wallet_id: "b".repeat(32), device_public_key: "device", wallet_kind: "full" };
const preparation = { attemptId: "a".repeat(64), request: "REQUEST", proof: "PROOF", expiresAtUnixMs: 1 };

let invoke: ReturnType<typeof vi.fn>;
let answers: unknown[];
let bodies: Array<Record<string, unknown>>;

function jsonResponse(body: unknown, status = 200) {
  return new Response(JSON.stringify(body), { status, headers: { "content-type": "application/json" } });
}

beforeEach(() => {
  answers = [];
  bodies = [];
  invoke = vi.fn(async (command: string) => {
    if (command === "prepare_wallet_restore") return preparation;
    if (command === "commit_wallet_restore") return WALLET;
    if (command === "get_public_wallet_info") return WALLET;
    if (command === "sign_auth_challenge") return { signature: "S" };
    return null;
  });
  window.__VELMORANT_HOST__ = { invoke, listen: vi.fn() };
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init: RequestInit) => {
      if (String(url).endsWith("/auth/wallet-restore/authorize")) {
        bodies.push(JSON.parse(String(init.body)));
        return jsonResponse(answers.shift());
      }
      return jsonResponse({ code: "RESTORE_GRANT_INVALID", error: "no such restore grant" }, 401);
    }),
  );
});

afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.unstubAllGlobals();
});

const calls = (command: string) => invoke.mock.calls.filter(([name]) => name === command);

function show() {
  const props = { onRestored: vi.fn(), onCommitted: vi.fn(), onFinalizingChange: vi.fn(), resetSession: vi.fn() };
  render(
    <TestProviders>
      <RestoreCard {...props} />
    </TestProviders>,
  );
  return props;
}

/** Puts a whole text into a field at once (pasted), which keeps long phrases quick. */
async function enter(label: string, value: string) {
  await userEvent.click(screen.getByLabelText(label));
  await userEvent.paste(value);
}

async function submitMainForm() {
  await enter("Recovery Phrase", PHRASE);
  await enter("New Vault Password", PASSWORD);
  await enter("Confirm Password", PASSWORD);
  await userEvent.click(screen.getByRole("button", { name: "Continue securely" }));
}

describe("restore card", () => {
  it("stages the phrase with the password fields emptied, then loops on the factor until approved", async () => {
    answers = [
      { status: "MFA_REQUIRED" },
      { status: "MFA_REJECTED" },
      { status: "APPROVED", payloadBase64: "UA==", signatureBase64: "Uw==" },
    ];
    const props = show();
    await submitMainForm();
    expect(calls("prepare_wallet_restore")[0]![1]).toEqual({
      mnemonic: PHRASE,
      password: PASSWORD,
      walletName: "Restored Wallet",
      passphrase: "",
      passwordConfirmation: PASSWORD,
    });
    const factor = (await screen.findByLabelText("Authenticator code")) as HTMLInputElement;
    expect(bodies[0]).toEqual({ request: "REQUEST", proof: "PROOF" });
    const verify = screen.getByRole("button", { name: "Verify and restore" }) as HTMLButtonElement;
    await userEvent.type(factor, "abcdef0123");
    expect(verify.disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Use a backup code" }));
    const backup = screen.getByLabelText("Backup code") as HTMLInputElement;
    expect(backup.value).toBe("");
    await userEvent.type(backup, "123456");
    expect(verify.disabled).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Use Authenticator instead" }));
    await userEvent.type(screen.getByLabelText("Authenticator code"), " 123456 {Enter}");
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(FACTOR_REJECTED));
    expect(bodies[1]).toEqual({ request: "REQUEST", proof: "PROOF", totpCode: "123456" });
    expect((screen.getByLabelText("Authenticator code") as HTMLInputElement).value).toBe("");
    expect(calls("cancel_wallet_restore")).toHaveLength(0);
    await userEvent.type(screen.getByLabelText("Authenticator code"), "654321{Enter}");
    // The commit succeeded; the completion (the stand-in fetch refuses it) failed.
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(COMPLETION_FAILED));
    expect(calls("commit_wallet_restore")[0]![1]).toEqual({ attemptId: preparation.attemptId, payloadBase64: "UA==", signatureBase64: "Uw==" });
    expect(props.onCommitted).toHaveBeenCalledTimes(1);
    expect(props.onRestored).not.toHaveBeenCalled();
    expect(props.resetSession).toHaveBeenCalled();
    expect(calls("lock_wallet")).toHaveLength(1);
    expect(calls("cancel_wallet_restore")).toHaveLength(0);
    expect(props.onFinalizingChange.mock.calls).toEqual([[true], [false]]);
    expect(screen.getByRole("button", { name: "Continue securely" })).toBeTruthy();
  });

  it.each([
    ["APPROVED without a signature", { status: "APPROVED", payloadBase64: "UA==" }, RESTORE_NOT_AUTHORISED],
    ["an unknown status", { status: "DENIED" }, RESTORE_NOT_AUTHORISED],
  ])("%s is refused and the staged restore cancelled", async (_name, answer, shown) => {
    answers = [answer];
    const props = show();
    await submitMainForm();
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(shown));
    expect(calls("cancel_wallet_restore")[0]![1]).toEqual({ attemptId: preparation.attemptId });
    expect(calls("commit_wallet_restore")).toHaveLength(0);
    expect(props.onFinalizingChange).not.toHaveBeenCalled();
    expect((screen.getByLabelText("Recovery Phrase") as HTMLTextAreaElement).value).toBe("");
  });

  it("leaving while the factor is asked cancels the staged restore", async () => {
    answers = [{ status: "MFA_REQUIRED" }];
    show();
    await submitMainForm();
    await screen.findByLabelText("Authenticator code");
    cleanup();
    await waitFor(() => expect(calls("cancel_wallet_restore")).toHaveLength(1));
  });

  it("Continue securely needs 12, 18 or 24 words and a policy password", async () => {
    show();
    const button = screen.getByRole("button", { name: "Continue securely" }) as HTMLButtonElement;
    await enter("New Vault Password", PASSWORD);
    await enter("Confirm Password", PASSWORD);
    await enter("Recovery Phrase", Array(15).fill("abandon").join(" "));
    expect(button.disabled).toBe(true);
    await userEvent.clear(screen.getByLabelText("Recovery Phrase"));
    await enter("Recovery Phrase", Array(18).fill("abandon").join("\n"));
    expect(button.disabled).toBe(false);
    await userEvent.clear(screen.getByLabelText("Wallet Name"));
    expect(button.disabled).toBe(true);
  });

  it("says under the phrase what is wrong with it once the field is left, and cuts a huge paste", async () => {
    show();
    const field = screen.getByLabelText("Recovery Phrase") as HTMLTextAreaElement;
    await enter("Recovery Phrase", Array(15).fill("abandon").join(" "));
    expect(screen.queryByTestId("phrase-problem")).toBeNull();
    await userEvent.tab();
    expect((await screen.findByTestId("phrase-problem")).textContent).toBe("A recovery phrase has 12, 18 or 24 words; this one has 15.");
    expect(field.getAttribute("aria-describedby")).toBe("restore-phrase-problem");
    await userEvent.clear(field);
    await enter("Recovery Phrase", `abandon abandn ${Array(10).fill("abandon").join(" ")}`);
    await waitFor(() => expect(screen.getByTestId("phrase-problem").textContent).toBe("Word 2 is not in the English recovery word list."));
    await userEvent.clear(field);
    await enter("Recovery Phrase", PHRASE);
    expect(screen.queryByTestId("phrase-problem")).toBeNull();
    await userEvent.clear(field);
    await enter("Recovery Phrase", "abandon ".repeat(100_000));
    expect(field.value.length).toBe(1024);
    // the cut is said, with the words the field now holds
    expect((await screen.findByTestId("phrase-cut")).textContent).toBe(
      "The pasted text was cut to its first 1,024 characters. Words in the field: 128.",
    );
    await userEvent.type(field, "{Backspace}");
    expect(screen.queryByTestId("phrase-cut")).toBeNull();
  });

  it.each([
    // the native side's text for a phrase it cannot read: said under the phrase
    ["en-US", "invalid recovery phrase", undefined],
    // a wallet already on this device (its key here, in another keyring or a locked one): said
    // in the page's language, with where to open it
    ["en-US", "portable backup already exists locally",
      "This wallet is already on this device, so it is not restored a second time. Open it with “Open Existing Wallet” and its vault password; if it does not open, the reason and the way on are shown there."],
    ["de", "portable backup already exists locally",
      "Diese Wallet ist bereits auf diesem Gerät und wird nicht ein zweites Mal wiederhergestellt. Öffnen Sie sie über „Vorhandene Wallet öffnen“ mit ihrem Tresor-Passwort; öffnet sie sich nicht, steht dort der Grund und was zu tun ist."],
    // any other refusal before staging, as it comes
    ["en-US", "security core unavailable", "security core unavailable"],
  ])("in %s after the native refusal %j keeps every typed field and says why", async (locale, refusal, said) => {
    localStorage.setItem(LOCALE_STORAGE_KEY, locale);
    invoke.mockImplementation(async (command: string) => {
      if (command === "prepare_wallet_restore") throw refusal;
      return null;
    });
    const { container } = render(
      <TestProviders>
        <RestoreCard onRestored={vi.fn()} onCommitted={vi.fn()} onFinalizingChange={vi.fn()} resetSession={vi.fn()} />
      </TestProviders>,
    );
    await waitFor(() => expect(document.documentElement.lang).toBe(locale));
    const byId = (id: string) => container.querySelector<HTMLInputElement | HTMLTextAreaElement>(`#${id}`)!;
    for (const [id, value] of [["restore-phrase", PHRASE], ["restore-passphrase", "Passphrase-9"], ["restore-pwd", PASSWORD], ["restore-pwd-confirm", PASSWORD]] as const) {
      await userEvent.click(byId(id));
      await userEvent.paste(value);
    }
    await userEvent.click(container.querySelector<HTMLButtonElement>("button[type=submit]")!);
    await waitFor(() => expect(calls("prepare_wallet_restore")).toHaveLength(1));
    if (said === undefined) {
      expect((await screen.findByTestId("phrase-problem")).textContent).toBe(
        "The recovery phrase's checksum does not match: check each word.",
      );
      expect(screen.queryByText("invalid recovery phrase")).toBeNull();
    } else {
      expect((await screen.findByRole("alert")).textContent).toBe(said);
    }
    expect(byId("restore-phrase").value).toBe(PHRASE);
    expect(byId("restore-passphrase").value).toBe("Passphrase-9");
    expect(byId("restore-pwd").value).toBe(PASSWORD);
    expect(byId("restore-pwd-confirm").value).toBe(PASSWORD);
    // nothing was staged, so nothing is cancelled
    expect(calls("cancel_wallet_restore")).toHaveLength(0);
    if (said === undefined) {
      // a changed phrase is checked anew: the checksum's message goes with the old words
      await userEvent.type(byId("restore-phrase"), " ");
      await userEvent.type(byId("restore-phrase"), "{Backspace}x");
      await waitFor(() => expect(screen.queryByText("The recovery phrase's checksum does not match: check each word.")).toBeNull());
    }
  });
});
