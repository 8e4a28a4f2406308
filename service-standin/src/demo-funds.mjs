// @ts-check
// Demo balances of each stand-in wallet, in memory: the Private balance and confirmed mainnet
// coins. A new wallet holds nothing, unless the stand-in runs as the demo (`--demo`), which
// credits each new wallet once (demo-credit.mjs); tests set balances through the control endpoint.

/**
 * `oneCoin`: the confirmed coins are one output on the first receive key (the demo's deposit)
 * rather than split over the first two.
 * @typedef {{ privateSats: bigint, confirmedSats: bigint, oneCoin: boolean, demoCredited: boolean }} DemoFunds
 */

/** @type {WeakMap<import("./state.mjs").Wallet, DemoFunds>} */
const funds = new WeakMap();

/** @param {import("./state.mjs").Wallet} wallet @returns {DemoFunds} */
export function fundsOf(wallet) {
  let own = funds.get(wallet);
  if (own === undefined) {
    own = { privateSats: 0n, confirmedSats: 0n, oneCoin: false, demoCredited: false };
    funds.set(wallet, own);
  }
  return own;
}
