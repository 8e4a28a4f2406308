// A route that was submitted and is still on its way: where it stands, what it costs at most,
// and the check of that same payment.

import { CheckCircle2Icon } from "lucide-react";
import { paymentProgressText, txText, useSettingsText, type Locale, type PaymentProgressKey } from "../../../i18n";
import { Button } from "../../../ui/button";
import { Card, CardContent } from "../../../ui/card";
import type { PendingRouteCard as CardData, RouteCardKey } from "../pending/route-receipts";
import { AmountFigures } from "./amount-figures";
import { DetailList, SatsValue, type DetailRow } from "./detail-list";
import { nameChain, testChainName, useWalletChain } from "../external-network";
import { PRIVATE_WORD, bitcoinWord, receiptTexts, type RouteSides } from "./receipt-texts";
import { RouteLine } from "./route-line";

export interface PendingRouteCardProps {
  card: CardData;
  statusText: string;
  recoveryOnly: boolean;
  resumable: boolean;
  checking: boolean;
  resetting: boolean;
  onRefresh: () => void;
  onAnotherPayment: () => void;
  onReview: () => void;
  onViewActivity: () => void;
}

function cardText(locale: Locale, key: RouteCardKey): string {
  if (key === "txStatusAwaitingBitcoinConfirmation" || key === "txProcessingPrivately") return receiptTexts(locale)[key];
  return paymentProgressText(locale, key as PaymentProgressKey);
}

export function PendingRouteCardScreen(props: PendingRouteCardProps) {
  const { card, statusText, recoveryOnly, resumable, checking, resetting } = props;
  const { locale } = useSettingsText();
  const receipt = receiptTexts(locale);
  const progress = (key: PaymentProgressKey) => paymentProgressText(locale, key);
  const chain = useWalletChain();
  const testChain = testChainName(chain);
  const mainnet = testChain === undefined ? txText(locale, "txBitcoinMainnet") : `${bitcoinWord(locale)} ${testChain}`;
  const p = PRIVATE_WORD;
  const sides: RouteSides =
    card.direction === "MAINNET_TO_PRIVATE"
      ? { sources: [mainnet, p], target: p }
      : card.direction === "MIXED_TO_MAINNET"
        ? { sources: [p, mainnet], target: mainnet }
        : { sources: [p], target: mainnet };
  const sats = (value: string) => <SatsValue sats={value} locale={locale} />;
  const rows: DetailRow[] = [
    { label: receipt.txRecipient, value: <bdi dir="ltr" className="font-mono text-xs">{card.recipient}</bdi> },
    { label: receipt.txTransferType, value: <RouteLine sides={sides} locale={locale} /> },
    { label: receipt.txRecipientAmount, value: sats(card.amountSats) },
    { label: receipt.privateContribution, value: sats(card.privateContributionSats) },
    { label: nameChain(receipt.mainnetContribution, chain), value: sats(card.mainnetContributionSats) },
    { label: receipt.txServiceFee, value: sats(card.serviceFeeSats) },
    { label: card.direction === "MAINNET_TO_PRIVATE" ? progress("fundingFee") : progress("payoutFee"), value: sats(card.minerFeeSats) },
  ];
  if (card.fundingFeeMaxSats !== undefined) rows.push({ label: progress("fundingAllowance"), value: sats(card.fundingFeeMaxSats) });
  rows.push(
    { label: receipt.maxDebit, value: sats(card.totalDebitSats) },
    { label: receipt.txTransactionReference, value: <bdi dir="ltr" className="font-mono text-xs">{card.reference}</bdi> },
  );
  if (card.fundingTxid !== undefined) rows.push({ label: progress("fundingId"), value: <bdi dir="ltr" className="font-mono text-xs">{card.fundingTxid}</bdi> });
  if (card.recipientTxid !== undefined) rows.push({ label: progress("payoutId"), value: <bdi dir="ltr" className="font-mono text-xs">{card.recipientTxid}</bdi> });
  const english = locale === "en-US" || locale === "en-CA";
  return (
    <Card className="mx-auto w-full max-w-xl" data-testid="pending-route-card">
      <CardContent className="grid gap-4 py-6">
        <div role="status" className="grid justify-items-center gap-2 text-center">
          <CheckCircle2Icon aria-hidden="true" className="size-8 text-primary" />
          <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{receipt.txTransferReceipt}</p>
          <h2 className="text-lg font-semibold" data-testid="route-card-heading">
            {cardText(locale, card.heading)}
          </h2>
        </div>
        <AmountFigures amountSats={card.amountSats} />
        <p className="text-center text-sm">
          <RouteLine sides={sides} locale={locale} testId="route-card-route" />
        </p>
        <p className="text-center text-sm font-medium">{cardText(locale, card.status)}</p>
        <p className="text-center text-sm text-muted-foreground">{cardText(locale, card.detail)}</p>
        <DetailList rows={rows} />
        {statusText !== "" && <p className="text-sm">{english ? statusText : receipt.loadingWarning}</p>}
        <p className="text-sm text-muted-foreground">{progress("submittedNotice")}</p>
        <div className="flex flex-wrap gap-2">
          <Button onClick={props.onRefresh} disabled={checking} data-testid="route-card-refresh">
            {checking ? progress("checking") : progress("refresh")}
          </Button>
          {!recoveryOnly && (
            <Button tone="outline" onClick={props.onAnotherPayment} disabled={resetting} data-testid="route-card-another">
              {resetting ? progress("checking") : receipt.anotherPayment}
            </Button>
          )}
          {!recoveryOnly && resumable && (
            <Button tone="outline" onClick={props.onReview} data-testid="route-card-review">
              {progress("review")}
            </Button>
          )}
          {!recoveryOnly && (
            <Button tone="ghost" onClick={props.onViewActivity} data-testid="route-card-activity">
              {receipt.txViewActivity}
            </Button>
          )}
        </div>
        <p className="text-xs text-muted-foreground">{progress("reservedNotice")}</p>
      </CardContent>
    </Card>
  );
}
