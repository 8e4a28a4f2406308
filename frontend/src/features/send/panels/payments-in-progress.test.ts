import { describe, expect, it } from "vitest";
import type { PaymentIdentity } from "../pending/payment-identity";
import { paymentStateLabel, STATUS_UNAVAILABLE_STATE } from "./payment-state-label";
import { checkPayments, paymentDetails } from "./payments-in-progress";

const W = "0b8f5c1e-4c1a-4b7e-9f0e-6d2a1c3b4e5f";
const id = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`;

describe("payments in progress", () => {
  it("drops closed payments for good, keeps open ones and marks failed checks", async () => {
    const history: PaymentIdentity[] = [
      { walletId: W, kind: "private", operationId: id(1) },
      { walletId: W, kind: "private", operationId: id(2) },
      { walletId: W, kind: "balanceRoute", operationId: id(3) },
      { walletId: W, kind: "bitcoinClient", operationId: id(4) },
      { walletId: W, kind: "bitcoinClient", operationId: id(5) },
    ];
    const answers: Record<string, Record<string, unknown>> = {
      [`/api/transfers/${id(1)}/status`]: { paymentIntentId: id(1), status: "completed" },
      [`/api/transfers/${id(2)}/status`]: { paymentIntentId: id(2), status: "queued" },
      [`/api/balance-routing/${id(3)}`]: { id: id(3), state: "BRIDGE_CONFIRMED" },
      [`/api/bitcoin/noncustodial/approvals/${id(4)}`]: { approvalId: id(4), state: "BROADCAST", walletId: "another" },
    };
    const reads: string[] = [];
    const read = async (path: string) => {
      reads.push(path);
      const answer = answers[path];
      if (answer === undefined) throw new Error("offline");
      return answer;
    };
    const closed = new Set<string>();
    const rows = await checkPayments(W, history, closed, read);
    expect(rows.map((row) => [row.payment.operationId, row.state, row.needsReview, row.failed])).toEqual([
      [id(2), "queued", false, false],
      [id(3), "BRIDGE_CONFIRMED", true, false],
      [id(4), STATUS_UNAVAILABLE_STATE, false, true],
      [id(5), STATUS_UNAVAILABLE_STATE, false, true],
    ]);
    reads.length = 0;
    await checkPayments(W, history, closed, read);
    expect(reads).not.toContain(`/api/transfers/${id(1)}/status`);
  });

  it("carries the amount and recipient of each kind's status record into its row", async () => {
    const history: PaymentIdentity[] = [
      { walletId: W, kind: "private", operationId: id(1) },
      { walletId: W, kind: "bitcoinClient", operationId: id(2) },
      { walletId: W, kind: "balanceRoute", operationId: id(3) },
    ];
    const answers: Record<string, Record<string, unknown>> = {
      [`/api/transfers/${id(1)}/status`]: { paymentIntentId: id(1), status: "queued", amountSats: "25000", recipient: "velmo1abc" },
      [`/api/bitcoin/noncustodial/approvals/${id(2)}`]: { approvalId: id(2), state: "BROADCAST", recipientAmountSats: "40000", recipient: "bcrt1qxyz", amountSats: "1" },
      [`/api/balance-routing/${id(3)}`]: { id: id(3), state: "RESERVE_WITHDRAWAL_BROADCAST", amountSats: "100000", destination: "bcrt1qroute" },
    };
    const rows = await checkPayments(W, history, new Set(), async (path) => answers[path]!);
    expect(rows.map((row) => [row.amountSats, row.recipient])).toEqual([
      ["25000", "velmo1abc"],
      ["40000", "bcrt1qxyz"],
      ["100000", "bcrt1qroute"],
    ]);
  });

  it.each([
    [{ amountSats: "0", recipient: "" }, {}],
    [{ amountSats: "012", recipient: "velmo1 two" }, {}],
    [{ amountSats: 5000, recipient: "velmo1\u202eevil" }, {}],
    [{ amountSats: "99999999999999999", recipient: "v".repeat(257) }, {}],
    [{ amountSats: "5000" }, { amountSats: "5000" }],
  ])("shows only what reads as an amount and an address: %j", (answer, details) => {
    expect(paymentDetails("private", answer)).toEqual(details);
  });

  it.each([
    ["BROADCASTING", { table: "tx", key: "txStatusBroadcast" }],
    ["RESERVE_WITHDRAWAL_PREPARED", { table: "tx", key: "txStatusAwaitingSignature" }],
    ["queued", { table: "tx", key: "txStatusQueued" }],
    ["BRIDGE_CONFIRMED", { table: "progress", key: "fundingConfirmed" }],
    ["not_found", { table: "progress", key: "notFound" }],
    [STATUS_UNAVAILABLE_STATE, { table: "progress", key: "unavailable" }],
    ["SOMETHING_NEW", { table: "none", text: "SOMETHING_NEW" }],
    ["constructor", { table: "none", text: "constructor" }],
  ])("labels %s", (state, label) => {
    expect(paymentStateLabel(state)).toEqual(label);
  });
});

describe("recent approvals", () => {
  it("re-reads entries that may still move and derives their status", async () => {
    const { readRecentApprovals } = await import("./recent-approvals");
    const details: string[] = [];
    const entries = await readRecentApprovals(
      async () => [
        { approvalId: "a", state: "ISSUED", status: "pending" },
        { approvalId: "b", state: "SIGNED", status: "pending" },
        { approvalId: "c", state: "BROADCAST", status: "pending", txid: "old" },
        { approvalId: "d", state: "CONFLICTED", status: "pending" },
      ],
      async (id) => {
        details.push(id);
        if (id === "d") throw new Error("offline");
        return id === "b" ? { state: "CONFIRMED", txid: "t-b" } : { state: "BROADCAST" };
      },
    );
    expect(details).toEqual(["b", "c", "d"]);
    expect(entries.map((e) => [e.approvalId, e.state, e.status, e.txid])).toEqual([
      ["a", "ISSUED", "pending", undefined],
      ["b", "CONFIRMED", "completed", "t-b"],
      ["c", "BROADCAST", "broadcast", "old"],
      ["d", "CONFLICTED", "pending", undefined],
    ]);
  });
});
