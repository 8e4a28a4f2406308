import { afterEach, describe, expect, it } from "vitest";
import { dropSendDraft, followLocalWallets, hasSendDraft, keepSendDraft, sendDraftFor, type SendDraft } from "./send-draft";

const EMPTY: SendDraft = {
  transferType: "private",
  recipient: "",
  amount: "",
  feeTierId: undefined,
  fundingSource: "private-first",
  entryCurrency: "BTC",
  fiatText: "",
};
const TYPED: SendDraft = { ...EMPTY, transferType: "bitcoin", recipient: "bcrt1q", amount: "0.0015", feeTierId: "standard" };

afterEach(() => dropSendDraft());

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

  // the local wallet "a" is open when the payment is typed; then the native commands as answered
  it.each<[string, Array<[string, Record<string, unknown>, unknown]>, boolean]>([
    ["is kept across a lock and the unlock of the same wallet", [["lock_wallet", {}, null], ["unlock_wallet", { walletId: "a" }, {}], ["get_public_wallet_info", {}, { wallet_id: "a" }]], true],
    ["is dropped when another wallet is unlocked", [["lock_wallet", {}, null], ["unlock_wallet", { walletId: "b" }, {}]], false],
    ["is dropped when another wallet is opened for monitoring", [["switch_wallet", { walletId: "w" }, null]], false],
    ["is dropped when a restore opens another wallet", [["commit_wallet_restore", {}, { wallet_id: "r" }]], false],
    ["is dropped when a new wallet is being made", [["create_wallet", {}, {}]], false],
    ["is dropped when its wallet is removed", [["remove_local_wallet", { walletId: "a" }, null]], false],
    ["is kept when another wallet is removed", [["remove_local_wallet", { walletId: "c" }, null]], true],
  ])("%s", (_what, commands, kept) => {
    followLocalWallets("get_public_wallet_info", {}, { wallet_id: "a" });
    keepSendDraft("w-1", TYPED);
    for (const [command, args, value] of commands) followLocalWallets(command, args, value);
    expect(hasSendDraft()).toBe(kept);
    expect(sendDraftFor("w-1")).toEqual(kept ? TYPED : undefined);
  });

  it("hands out copies: a change on one screen does not reach the kept draft", () => {
    keepSendDraft("w-1", TYPED);
    const answered = sendDraftFor("w-1")!;
    answered.amount = "9";
    expect(sendDraftFor("w-1")?.amount).toBe("0.0015");
  });
});
