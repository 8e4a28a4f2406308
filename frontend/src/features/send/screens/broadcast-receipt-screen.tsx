// The receipt of a route whose Bitcoin payout was broadcast (English only): what the service
// reports, and a check of its confirmation.

import { CheckCircle2Icon, RadioTowerIcon } from "lucide-react";
import { DEFAULT_LOCALE, satsUnit } from "../../../i18n";
import { Button } from "../../../ui/button";
import { Card, CardContent } from "../../../ui/card";
import type { BroadcastRouteReceipt } from "../pending/route-receipts";
import { testChainName } from "../external-network";
import { DetailList } from "./detail-list";

export interface BroadcastReceiptScreenProps {
  receipt: BroadcastRouteReceipt;
  recoveryOnly: boolean;
  checking: boolean;
  onCheck: () => void;
  onViewActivity: () => void;
  onAnotherPayment: () => void;
}

// the screen is English only: its unit word is the English one
const sats = (value: string) => `${value} ${satsUnit(DEFAULT_LOCALE)}`;

export function BroadcastReceiptScreen({ receipt, recoveryOnly, checking, onCheck, onViewActivity, onAnotherPayment }: BroadcastReceiptScreenProps) {
  const confirmed = receipt.confirmed;
  return (
    <Card className="mx-auto w-full max-w-xl" data-testid="broadcast-receipt">
      <CardContent className="grid gap-4 py-6">
        <div className="flex items-center gap-2">
          {confirmed ? <CheckCircle2Icon aria-hidden="true" className="size-6 text-emerald-500" /> : <RadioTowerIcon aria-hidden="true" className="size-6 text-primary" />}
          <h2 className="text-lg font-semibold">{confirmed ? "Transfer successful" : "Bitcoin payment broadcast — awaiting confirmation"}</h2>
        </div>
        <p className="text-sm text-muted-foreground">
          {confirmed
            ? "Velmorant reports that the original Bitcoin payment has reached its required confirmations."
            : "Velmorant reports that the original Bitcoin payment was broadcast to the network. It is awaiting confirmation; do not send it again."}
        </p>
        <DetailList
          rows={[
            { label: "Recipient", value: <bdi dir="ltr">{receipt.recipient}</bdi> },
            { label: "Recipient amount", value: sats(receipt.amountSats) },
            { label: "Service fee", value: sats(receipt.serviceFeeSats) },
            { label: "Bitcoin network fees, up to", value: sats(receipt.networkFeeLimitSats) },
            { label: "Total authorized debit, up to", value: sats(receipt.totalDebitLimitSats) },
            { label: "Bitcoin network", value: testChainName(receipt.network) ?? (receipt.network === "mainnet" ? "Mainnet" : receipt.network) },
            { label: "Bitcoin transaction ID", value: <bdi dir="ltr" className="font-mono text-xs">{receipt.txid}</bdi> },
            { label: "Velmorant operation", value: <bdi dir="ltr" className="font-mono text-xs">{receipt.operationId}</bdi> },
          ]}
        />
        <div className="flex flex-wrap gap-2">
          {!confirmed && (
            <Button onClick={onCheck} disabled={checking}>
              {checking ? "Checking confirmation…" : "Check confirmation"}
            </Button>
          )}
          {!recoveryOnly && (
            <>
              <Button tone="outline" onClick={onViewActivity}>
                View Activity
              </Button>
              <Button tone="outline" onClick={onAnotherPayment}>
                Send another payment
              </Button>
              {confirmed && (
                <Button onClick={onAnotherPayment} data-testid="broadcast-receipt-done">
                  Done
                </Button>
              )}
            </>
          )}
        </div>
      </CardContent>
    </Card>
  );
}
