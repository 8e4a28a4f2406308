// Paging of the local wallet list: six cards to a page, the range header ("1–6 / 7 Local
// Wallets") and each card's position in the whole list.

export const WALLETS_PER_PAGE = 6;

export function pageCount(total: number): number {
  return Math.max(1, Math.ceil(total / WALLETS_PER_PAGE));
}

/** The page index as shown: held within the pages that exist. */
export function clampPage(index: number, total: number): number {
  return Math.min(Math.max(0, index), pageCount(total) - 1);
}

/** First and last 1-based positions on a page; first is 0 when there is no wallet. */
export function pageRange(page: number, total: number): { first: number; last: number } {
  const current = clampPage(page, total);
  return {
    first: total === 0 ? 0 : current * WALLETS_PER_PAGE + 1,
    last: Math.min((current + 1) * WALLETS_PER_PAGE, total),
  };
}

/** "first–last / total", with an en dash. */
export function rangeText(page: number, total: number): string {
  const { first, last } = pageRange(page, total);
  return `${first}\u2013${last} / ${total}`;
}

/** "first–last / total label". */
export function rangeHeader(page: number, total: number, label: string): string {
  return `${rangeText(page, total)} ${label}`;
}

/** The items of one page. */
export function pageItems<T>(items: readonly T[], page: number): T[] {
  const start = clampPage(page, items.length) * WALLETS_PER_PAGE;
  return items.slice(start, start + WALLETS_PER_PAGE);
}

/** A card's 1-based position in the whole list, at least two digits ("01"). */
export function walletPosition(index: number): string {
  return String(index + 1).padStart(2, "0");
}
