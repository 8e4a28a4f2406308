// @ts-check
// Every payment the service accepts goes into the activity list of the wallet it debits (and of a
// stand-in wallet it credits), as the service records it: direction, the whole debit as the
// amount, the fees and recipient in the description, and the status of the payment's own record,
// followed whenever the list is read. So the list, the analytics over it and the balance agree.

import { recordPayment } from "./activity-routes.mjs";

/** The network's word for its coins in an event's asset. @param {string} network */
const assetOf = (network) => `${network === "mainnet" || network === "bitcoin" ? "MAINNET" : network.toUpperCase()} BTC`;

/** The moment as the list writes it. @param {number} ms */
const iso = (ms) => new Date(ms).toISOString();

/** Description parts joined as the activity detail reads them. @param {Array<string | false>} parts */
const describe = (parts) => parts.filter((part) => part !== false).join(" · ");

/** The id of the credit that goes beside a payment's debit in the same list. @param {string} paymentId */
const creditId = (paymentId) => `${paymentId}:credit`;

/**
 * A private transfer the service accepted: the sender's debit and, when the recipient is one of
 * the stand-in's wallets, its credit.
 * @param {import("./state.mjs").State} state
 * @param {import("./state.mjs").Wallet} sender
 * @param {import("./state.mjs").PrivateTransfer} transfer
 */
export function recordPrivateTransfer(state, sender, transfer) {
  const debit = BigInt(transfer.amountSats) + BigInt(transfer.serviceFeeSats);
  const follow = () => ({ status: transfer.status });
  recordPayment(
    sender,
    {
      id: transfer.paymentIntentId, type: "sent", direction: "outgoing", transactionType: "private", asset: "PRIVATE TRANSFER",
      status: transfer.status, amountSats: `-${debit}`, createdAt: iso(transfer.createdAt), title: "Private transfer",
      description: describe([
        `Recipient: ${transfer.recipient}`, `Service fee: ${transfer.serviceFeeSats} sats`, `Total debit: ${debit} sats`,
      ]),
      address: transfer.recipient,
    },
    follow,
  );
  const recipient = [...state.wallets.values()].find((candidate) => candidate.address === transfer.recipient);
  if (recipient === undefined) return;
  recordPayment(
    recipient,
    {
      // a transfer to the sender's own address is both events in one list, so the credit has an id of its own
      id: recipient === sender ? creditId(transfer.paymentIntentId) : transfer.paymentIntentId, type: "received", direction: "incoming", transactionType: "private", asset: "PRIVATE TRANSFER",
      status: transfer.status, amountSats: transfer.amountSats, createdAt: iso(transfer.createdAt), title: "Private transfer",
      description: `Private transfer from ${sender.address}`, address: sender.address,
    },
    follow,
  );
}

/** The activity status of a client-signed payment's state. @param {string} state */
function approvalStatus(state) {
  if (state === "CONFIRMED") return "confirmed";
  if (state === "BROADCAST") return "broadcast";
  if (state === "CONFLICTED") return "failed";
  if (state === "CANCELLED") return "cancelled";
  if (state === "REJECTED") return "rejected";
  return "processing";
}

/**
 * A client-signed Bitcoin payment the service broadcast.
 * @param {import("./state.mjs").Wallet} wallet
 * @param {string} approvalId
 * @param {Record<string, any>} payload the approval's payload
 * @param {{ state: string, txid: string | null, createdAt: number }} progress
 */
export function recordClientPayment(wallet, approvalId, payload, progress) {
  const recipient = payload.outputs.find((/** @type {{ role: string }} */ output) => output.role === "recipient");
  const serviceFee = BigInt(payload.serviceFeeSats ?? 0);
  recordPayment(
    wallet,
    {
      id: approvalId, type: "sent", direction: "outgoing", transactionType: "external-bitcoin", asset: assetOf(String(payload.network)),
      status: approvalStatus(progress.state), amountSats: `-${payload.totalDebitSats}`, createdAt: iso(progress.createdAt),
      title: "External Bitcoin Send",
      description: describe([
        progress.txid !== null && `TXID ${progress.txid}`, recipient !== undefined && `Recipient: ${recipient.address}`,
        `Miner fee: ${payload.minerFeeSats} sats`, serviceFee > 0n && `Service fee: ${serviceFee} sats`, `Total debit: ${payload.totalDebitSats} sats`,
      ]),
      ...(recipient === undefined ? {} : { address: String(recipient.address) }),
    },
    () => ({ status: approvalStatus(progress.state) }),
  );
}

/** The activity status of a route's state (its own state goes beside it). @param {string} state */
function routeStatus(state) {
  if (state === "COMPLETED") return "completed";
  if (state === "CANCELLED") return "cancelled";
  if (state === "FAILED") return "failed";
  return "processing";
}

/**
 * A balance route once it has taken the wallet's funds (its funding leg broadcast, or the reserve
 * withdrawal of a Private-funded payout submitted), with what it took: the authorized total for a
 * payout from the Private balance; for a funded route its Private contribution and what the funding
 * transaction spent (its network fee may stay below the authorized bound).
 * @param {import("./state.mjs").Wallet} wallet
 * @param {import("./route-lifecycle-routes.mjs").Route} route
 * @param {bigint} [debitSats] what the route took; the authorized total when not given
 */
export function recordRoute(wallet, route, debitSats = BigInt(route.totalDebitSats)) {
  const toMainnet = route.direction !== "MAINNET_TO_PRIVATE";
  const follow = () => {
    const txid = toMainnet ? route.reserveWithdrawalTxid ?? route.fundingTxid : route.fundingTxid;
    return {
      status: routeStatus(route.state),
      authoritativeStatus: route.state,
      description: describe([
        txid !== null && `TXID ${txid}`, `Recipient: ${route.destination}`, `Service fee: ${route.serviceFeeSats} sats`,
        `Network fee: ${route.minerFeeSats} sats`, `Total debit: ${debitSats} sats`,
      ]),
    };
  };
  recordPayment(
    wallet,
    {
      id: `balance-route:${route.id}`, type: "sent", direction: "outgoing", transactionType: toMainnet ? "external-bitcoin" : "private",
      asset: toMainnet ? assetOf(route.network) : "PRIVATE TRANSFER", amountSats: `-${debitSats}`, createdAt: iso(route.createdAt),
      title: toMainnet ? "Velmorant Private → Bitcoin" : "Bitcoin → Velmorant Private", address: route.destination, ...follow(),
    },
    follow,
  );
}

/**
 * The credit of a completed route to one of the stand-in's Private addresses. A route to the
 * wallet's own Private address puts the credit in the list that holds the route's debit, so the
 * credit's id is its own (it still names the route, so the list shows it as the route's).
 * @param {import("./state.mjs").Wallet} recipient
 * @param {import("./route-lifecycle-routes.mjs").Route} route
 * @param {number} now
 */
export function recordRouteCredit(recipient, route, now) {
  recordPayment(
    recipient,
    {
      id: creditId(`balance-route:${route.id}`), type: "received", direction: "incoming", transactionType: "private", asset: "PRIVATE TRANSFER",
      status: "completed", authoritativeStatus: "COMPLETED", amountSats: route.amountSats, createdAt: iso(now), title: "Bitcoin → Velmorant Private",
      description: "Private credit from a Bitcoin funding transaction",
    },
    () => ({ status: "completed", authoritativeStatus: "COMPLETED" }),
  );
}
