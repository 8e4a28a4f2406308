// The half-typed payment: which screen it is answered to, and how it follows the local wallets
// through the bridge itself. There each command goes to a fake host, and only the answers the host
// gives (not a direct call of the draft's rules) decide whether the draft typed in wallet "a" is kept.

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dropSendDraft, hasSendDraft, keepSendDraft, sendDraftFor, type SendDraft } from "../lib/send-draft";
import { installFakeDesktop, type FakeDesktop } from "../testing/fake-desktop";
import { nativeWallet } from "./native-wallet";

const TYPED: SendDraft = {
  transferType: "bitcoin",
  recipient: "bcrt1qw508d6qejxtdg4y5r3zarvary0c5xw7kygt080",
  amount: "0.0015",
  feeTierId: "standard",
  fundingSource: "private-first",
  entryCurrency: "BTC",
  fiatText: "",
};
const EMPTY: SendDraft = { ...TYPED, transferType: "private", recipient: "", amount: "", feeTierId: undefined };
const PASSWORD = "Correct-Horse-1";
const info = (walletId: string) => ({ wallet_id: walletId, wallet_name: walletId, wallet_kind: "full" });

let host: FakeDesktop;
/** The local wallet the fake core holds open. */
let open: string | null;

beforeEach(() => {
  open = null;
  host = installFakeDesktop();
  host.invoke.mockImplementation(async (command: string, args: Record<string, unknown> = {}) => {
    const walletId = typeof args.walletId === "string" ? args.walletId : undefined;
    switch (command) {
      case "get_public_wallet_info":
        if (open === null) throw "wallet is locked";
        return info(open);
      case "unlock_wallet":
        if (args.password !== PASSWORD) throw "vault authentication failed";
        open = walletId!;
        return info(open);
      case "switch_wallet":
        open = walletId!;
        return null;
      case "lock_wallet":
        return null;
      case "remove_local_wallet":
        if (open === walletId) open = null;
        return null;
      case "create_wallet":
        open = null;
        return { wallet_id: "n", recovery_phrase: [], verification_indices: [3, 9, 17] };
      case "commit_wallet_restore":
      case "import_portable_backup":
      case "import_recovery_package":
      case "import_watch_only_wallet":
        open = "r";
        return info("r");
      default:
        throw `unknown command ${command}`;
    }
  });
});

afterEach(() => {
  dropSendDraft();
  vi.unstubAllGlobals();
});

describe("the send form's kept draft", () => {
  it.each<[string, Array<[string | null, SendDraft]>, string | null, SendDraft | undefined]>([
    ["answers the draft to a new screen of the same wallet", [["w-1", TYPED]], "w-1", TYPED],
    ["never answers another wallet's draft", [["w-1", TYPED]], "w-2", undefined],
    ["answers it to a screen drawn while the session is renewed", [["w-1", TYPED]], null, TYPED],
    ["keeps what such a screen typed for the wallet it was typed for", [["w-1", TYPED], [null, { ...TYPED, amount: "0.002" }]], "w-1", { ...TYPED, amount: "0.002" }],
    ["drops it when the form is emptied (a fresh payment)", [["w-1", TYPED], ["w-1", EMPTY]], "w-1", undefined],
    ["keeps another wallet's draft when an empty screen of this one starts", [["w-1", TYPED], ["w-2", EMPTY]], "w-1", TYPED],
  ])("%s", (_what, kept, asked, answer) => {
    for (const [wallet, draft] of kept) keepSendDraft(wallet, draft);
    expect(sendDraftFor(asked)).toEqual(answer);
  });

  it("forgets another wallet's draft once that wallet's screen asked, and can be dropped", () => {
    keepSendDraft("w-1", TYPED);
    expect(sendDraftFor("w-2")).toBeUndefined();
    expect(sendDraftFor("w-1")).toBeUndefined();
    keepSendDraft("w-1", TYPED);
    expect(hasSendDraft()).toBe(true);
    dropSendDraft();
    expect(hasSendDraft()).toBe(false);
    expect(sendDraftFor("w-1")).toBeUndefined();
  });

  it("hands out copies: a change on one screen does not reach the kept draft", () => {
    keepSendDraft("w-1", TYPED);
    const answered = sendDraftFor("w-1")!;
    answered.amount = "9";
    expect(sendDraftFor("w-1")?.amount).toBe("0.0015");
  });
});

type Step = () => Promise<unknown>;
const wrongPassword: Step = () => nativeWallet.unlock("b", "not the password").catch(() => null);

describe("the send draft through the native bridge", () => {
  it.each<[string, Step[], boolean]>([
    ["is kept across a lock and the unlock of the same wallet", [() => nativeWallet.lock(), () => nativeWallet.unlock("a", PASSWORD), () => nativeWallet.publicInfo()], true],
    ["is kept when unlocking another wallet fails", [() => nativeWallet.lock(), wrongPassword], true],
    ["is dropped when another wallet is unlocked", [() => nativeWallet.lock(), () => nativeWallet.unlock("b", PASSWORD)], false],
    ["is dropped when another wallet is opened for monitoring", [() => nativeWallet.switch("w")], false],
    ["is dropped when a restore opens another wallet", [() => nativeWallet.commitRestore("attempt", "cGF5bG9hZA==", "c2ln")], false],
    ["is dropped when a backup import opens another wallet", [() => nativeWallet.importPortableBackup("{}", "backup-pass", PASSWORD, "Imported", PASSWORD)], false],
    ["is dropped when a watch-only import opens another wallet", [() => nativeWallet.importWatchOnlyWallet("bcrt1q", "address", "regtest", "Watch")], false],
    ["is dropped when a new wallet is being made", [() => nativeWallet.create(PASSWORD, "New", PASSWORD)], false],
    ["is dropped when its wallet is removed", [() => nativeWallet.remove("a", PASSWORD)], false],
    ["is kept when another wallet is removed", [() => nativeWallet.remove("c", PASSWORD)], true],
  ])("%s", async (_what, steps, kept) => {
    await nativeWallet.unlock("a", PASSWORD);
    keepSendDraft("w-1", TYPED);
    for (const step of steps) await step();
    expect(hasSendDraft()).toBe(kept);
    expect(sendDraftFor("w-1")).toEqual(kept ? TYPED : undefined);
  });
});
