// What the user has typed into the send form, kept in memory (never in storage) for the wallet it
// was typed for. The send screen is thrown away and made anew whenever the service session or the
// access permission changes (a session that lapses and is signed in again, a second factor asked
// for, a check of wallet access); the new screen starts from this draft instead of an empty form.
// Nothing secret is kept: no password, code or signature, only the form's visible choices. A lock
// of the wallet drops it, and so does a fresh payment (the form emptied).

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
  draft: SendDraft;
}

let stored: StoredDraft | null = null;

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
  stored = { walletId: walletId ?? stored?.walletId ?? null, draft: { ...draft } };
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

/** Drops the draft (a lock of the wallet). */
export function dropSendDraft(): void {
  stored = null;
}
