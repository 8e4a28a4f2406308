// The success screen of a submitted payment: what was sent, to whom, at which fees, and the
// reference to keep.

import { CheckCircle2Icon } from "lucide-react";
import { Link } from "wouter";
import { useSettingsText } from "../../../i18n";
import { Badge } from "../../../ui/badge";
import { Button, buttonClasses } from "../../../ui/button";
import { Card, CardContent } from "../../../ui/card";
import { Spinner } from "../../../ui/spinner";
import { isReceiptDone, type TransferReceipt } from "../pending/transfer-receipt";
import { AmountFigures } from "./amount-figures";
import { CopyTxid } from "./copy-txid";
import { DetailList, SatsValue, type DetailRow } from "./detail-list";
import { receiptRouteSides, receiptTexts, type ReceiptTextKey } from "./receipt-texts";
import { RouteLine } from "./route-line";
import { nameChain, useWalletChain } from "../external-network";

const ON_CHAIN = ["MAINNET_TO_PRIVATE", "PRIVATE_TO_MAINNET", "MIXED_TO_MAINNET", "MAINNET_TO_MAINNET"];

function heading(receipt: TransferReceipt, done: boolean): ReceiptTextKey {
  if (done) return "successful";
  if (receipt.direction === "MAINNET_TO_PRIVATE") return "txBitcoinTransactionSent";
  if (receipt.direction === "PRIVATE_TO_MAINNET" || receipt.direction === "MIXED_TO_MAINNET") return "txBitcoinWithdrawalSent";
  if (receipt.direction === "MAINNET_TO_MAINNET") return "txBitcoinSent";
  return "txPrivateTransferSent";
}

export function ReceiptScreen({ receipt, onAnotherPayment }: { receipt: TransferReceipt; onAnotherPayment: () => void }) {
  const { locale } = useSettingsText();
  const texts = receiptTexts(locale);
  const done = isReceiptDone(receipt.status);
  const onChain = ON_CHAIN.includes(receipt.direction);
  const sides = receiptRouteSides(receipt.direction, locale);
  const chain = useWalletChain();
  const badge = onChain
    ? done
      ? texts.txStatusCompleted
      : texts.txStatusAwaitingBitcoinConfirmation
    : receipt.status.toUpperCase() === "COMPLETED"
      ? texts.txStatusCompleted
      : texts.txProcessingPrivately;
  const sentence =
    receipt.direction === "MAINNET_TO_PRIVATE"
      ? done
        ? texts.txPrivateCreditCompleted
        : `${texts.txBroadcastSuccessfully} ${texts.txWaitingPrivateCredit}`
      : receipt.direction === "PRIVATE_TO_PRIVATE"
        ? texts.txPrivateTransferDescription
        : texts.txBroadcastSuccessfully;
  const sats = (value: string) => <SatsValue sats={value} locale={locale} />;
  const serviceFee =
    receipt.direction === "PRIVATE_TO_PRIVATE" && receipt.feePercent !== null ? (
      <>
        {sats(receipt.serviceFeeSats)}
        {` / ${receipt.feePercent.toFixed(2)}%`}
      </>
    ) : (
      sats(receipt.serviceFeeSats)
    );
  const rows: DetailRow[] = [
    { label: texts.txRecipient, value: <bdi dir="ltr" className="font-mono text-xs">{receipt.recipient}</bdi>, testId: "receipt-recipient" },
    { label: texts.txTransferType, value: <RouteLine sides={sides} locale={locale} testId="receipt-transfer-type" /> },
    { label: receipt.direction === "MAINNET_TO_PRIVATE" ? texts.txPrivateAmount : texts.txRecipientAmount, value: sats(receipt.amountSats) },
    { label: texts.txServiceFee, value: serviceFee, testId: "receipt-service-fee" },
  ];
  if (onChain) rows.push({ label: receipt.authorisedMaximum === true ? texts.reportedFee : texts.txBitcoinNetworkFee, value: sats(receipt.networkFeeSats) });
  if (receipt.privateContributionSats !== undefined) rows.push({ label: texts.privateContribution, value: sats(receipt.privateContributionSats) });
  if (receipt.mainnetContributionSats !== undefined) rows.push({ label: nameChain(texts.mainnetContribution, chain), value: sats(receipt.mainnetContributionSats) });
  rows.push({ label: receipt.authorisedMaximum === true ? texts.maxDebit : texts.txTotalDebit, value: sats(receipt.totalDebitSats), testId: "receipt-total-debit" });
  rows.push({
    label: onChain ? texts.txRouteReference : texts.txTransactionReference,
    value: <bdi dir="ltr" className="font-mono text-xs">{receipt.reference}</bdi>,
    testId: "receipt-reference",
  });
  if (receipt.txid !== undefined) {
    rows.push({ label: texts.txBitcoinTransactionId, value: <CopyTxid txid={receipt.txid} copyLabel={texts.txCopy} copiedText={texts.txCopied} /> });
  }
  return (
    <Card className="mx-auto w-full max-w-xl" data-testid="transfer-receipt">
      <CardContent className="grid gap-5 py-6">
        <div className="grid justify-items-center gap-2 text-center">
          {done ? (
            <CheckCircle2Icon aria-hidden="true" className="size-10 text-emerald-500" />
          ) : (
            <Spinner label={badge} className="size-10 text-primary" />
          )}
          <p className="text-xs font-medium tracking-wide text-muted-foreground uppercase">{texts.txTransferReceipt}</p>
          <h2 className="text-xl font-semibold" data-testid="receipt-heading">
            {texts[heading(receipt, done)]}
          </h2>
        </div>
        <AmountFigures amountSats={receipt.amountSats} />
        <div className="grid justify-items-center gap-2 text-center">
          <p className="text-sm">
            <RouteLine sides={sides} locale={locale} testId="receipt-route" />
          </p>
          <Badge tone={done ? "success" : "warning"} data-testid="receipt-status">
            {badge}
          </Badge>
          <p className="text-sm text-muted-foreground">{sentence}</p>
        </div>
        <DetailList rows={rows} />
        <div className="flex flex-wrap justify-center gap-2">
          <Link href="/activity" className={buttonClasses("outline")}>
            {texts.txViewActivity}
          </Link>
          <Button onClick={onAnotherPayment} data-testid="receipt-another-payment">
            {texts.anotherPayment}
          </Button>
        </div>
      </CardContent>
    </Card>
  );
}
