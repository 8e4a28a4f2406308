// @ts-check
// Demo balances of each stand-in wallet, in memory: the Private balance and confirmed mainnet
// coins. A new wallet holds nothing; tests set balances through the control endpoint.

/** @typedef {{ privateSats: bigint, confirmedSats: bigint }} DemoFunds */

/** @type {WeakMap<import("./state.mjs").Wallet, DemoFunds>} */
const funds = new WeakMap();

/** @param {import("./state.mjs").Wallet} wallet @returns {DemoFunds} */
export function fundsOf(wallet) {
  let own = funds.get(wallet);
  if (own === undefined) {
    own = { privateSats: 0n, confirmedSats: 0n };
    funds.set(wallet, own);
  }
  return own;
}
