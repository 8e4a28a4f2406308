// What the user has typed into the send form, kept in memory (never in storage) for the wallet it
// was typed for. The send screen is thrown away and made anew whenever the service session or the
// access permission changes (a session that lapses and is signed in again, a second factor asked
// for, a check of wallet access, a lock and the unlock that follows); the new screen starts from
// this draft instead of an empty form. Nothing secret is kept: no password, code or signature,
// only the form's visible choices. Opening another local wallet or removing this one drops it, and
// so does a fresh payment (the form emptied); it ends with the page.

import { OPENING_COMMANDS, walletIdOf } from "./opening-commands";

export interface SendDraft {
  transferType: "private" | "bitcoin";
  recipient: string;
  amount: string;
  feeTierId: string | undefined;
  fundingSource: "private-first" | "mainnet-only";
  entryCurrency: string;
  fiatText: string;
}

interface StoredDraft {
  /** The service wallet it was typed for; null while no session named one yet. */
  walletId: string | null;
  /** The local wallet that was open when it was typed; undefined while the page has not seen one opened. */
  localWalletId: string | undefined;
  draft: SendDraft;
}

let stored: StoredDraft | null = null;
/** The local wallet the native side holds open, as far as the page has seen. */
let openLocalWallet: string | undefined;

/** True when the draft holds nothing the user typed or chose. */
export function isEmptyDraft(draft: SendDraft): boolean {
  return (
    draft.transferType === "private" &&
    draft.recipient === "" &&
    draft.amount === "" &&
    draft.feeTierId === undefined &&
    draft.fundingSource === "private-first" &&
    draft.entryCurrency === "BTC" &&
    draft.fiatText === ""
  );
}

/**
 * Keeps the form's values. A screen drawn while the session is being renewed (no wallet id) keeps
 * them under the wallet they were typed for; an empty form drops what was kept.
 */
export function keepSendDraft(walletId: string | null, draft: SendDraft): void {
  if (isEmptyDraft(draft)) {
    if (stored !== null && (walletId === null || stored.walletId === walletId)) stored = null;
    return;
  }
  stored = { walletId: walletId ?? stored?.walletId ?? null, localWalletId: stored?.localWalletId ?? openLocalWallet, draft: { ...draft } };
}

/**
 * The draft for the screen of this wallet (or of no wallet yet, while a session is renewed). The
 * draft of another wallet is never answered, and is dropped when that wallet's screen asks.
 */
export function sendDraftFor(walletId: string | null): SendDraft | undefined {
  if (stored === null) return undefined;
  if (walletId !== null && stored.walletId !== null && stored.walletId !== walletId) {
    stored = null;
    return undefined;
  }
  if (walletId !== null) stored.walletId = walletId;
  return { ...stored.draft };
}

/** True when a draft waits for the send screen. */
export function hasSendDraft(): boolean {
  return stored !== null;
}

/** Drops the draft. */
export function dropSendDraft(): void {
  stored = null;
  openLocalWallet = undefined;
}

/** A local wallet is now the open one: a draft typed for another local wallet is dropped. */
function opened(walletId: string | undefined): void {
  if (walletId === undefined) return;
  if (stored !== null && stored.localWalletId !== walletId) stored = null;
  openLocalWallet = walletId;
}

/**
 * Follows the native commands that open or remove a local wallet (a lock keeps the draft: the
 * unlock of the same wallet takes it up again).
 */
export function followLocalWallets(command: string, args: Readonly<Record<string, unknown>>, value: unknown): void {
  const named = typeof args.walletId === "string" ? args.walletId : undefined;
  if (command === "unlock_wallet" || command === "switch_wallet") opened(named);
  else if (command === "remove_local_wallet") {
    if (stored !== null && (named === undefined || stored.localWalletId === undefined || stored.localWalletId === named)) stored = null;
    if (named === openLocalWallet) openLocalWallet = undefined;
  } else if (command === "create_wallet") {
    // a new wallet is being made: nothing is open until it is kept
    stored = null;
    openLocalWallet = undefined;
  } else if (OPENING_COMMANDS.has(command)) opened(walletIdOf(value));
}
