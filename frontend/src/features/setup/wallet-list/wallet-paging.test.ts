import { describe, expect, it } from "vitest";
import { canRemove, canUnlock, type ListedWallet } from "./wallet-card-rules";
import { clampPage, pageCount, pageItems, rangeHeader, walletPosition } from "./wallet-paging";

describe("wallet list paging", () => {
  it.each([
    [0, 0, "0–0 / 0 Local Wallets", 1],
    [1, 0, "1–1 / 1 Local Wallets", 1],
    [6, 0, "1–6 / 6 Local Wallets", 1],
    [7, 0, "1–6 / 7 Local Wallets", 2],
    [7, 1, "7–7 / 7 Local Wallets", 2],
    [7, 5, "7–7 / 7 Local Wallets", 2],
    [13, 2, "13–13 / 13 Local Wallets", 3],
    [12, -1, "1–6 / 12 Local Wallets", 2],
  ])("%i wallets, page index %i: %s", (total, page, header, pages) => {
    expect(rangeHeader(page, total, "Local Wallets")).toBe(header);
    expect(pageCount(total)).toBe(pages);
  });

  it("the second page of seven holds the seventh wallet at position 07", () => {
    const wallets = ["a", "b", "c", "d", "e", "f", "g"];
    expect(pageItems(wallets, 1)).toEqual(["g"]);
    expect(walletPosition(wallets.indexOf("g"))).toBe("07");
    expect(walletPosition(0)).toBe("01");
    expect(walletPosition(99)).toBe("100");
  });

  it("removing the only wallet of the last page shows the new last page", () => {
    expect(clampPage(1, 6)).toBe(0);
    expect(pageItems(["a", "b", "c", "d", "e", "f"], 1)).toHaveLength(6);
  });
});

const full: ListedWallet = { wallet_id: "a", wallet_name: "A", wallet_kind: "full", backup_verified: true };
const unverified: ListedWallet = { ...full, backup_verified: false };
const watch: ListedWallet = { ...full, wallet_kind: "watch_only" };

describe("unlock and removal enablement", () => {
  it.each([
    ["", false, false],
    ["a".repeat(11), false, false],
    ["a".repeat(12), false, true],
    ["a".repeat(12), true, false],
    // UTF-16 units: one astral character counts twice
    ["😀".repeat(6), false, true],
    ["😀".repeat(5) + "a", false, false],
  ])("unlock with %j (busy %s): %s", (password, busy, expected) => {
    expect(canUnlock(password, busy)).toBe(expected);
  });

  it.each([
    [full, "a".repeat(12), false, true],
    [full, "a".repeat(11), false, false],
    [full, "a".repeat(12), true, false],
    [unverified, "a".repeat(20), false, false],
    [watch, "", false, true],
    [watch, "", true, false],
  ])("remove %o with %j (busy %s): %s", (wallet, password, busy, expected) => {
    expect(canRemove(wallet, password, busy)).toBe(expected);
  });
});
