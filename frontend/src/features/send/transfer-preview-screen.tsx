// The preview screen: what will be sent, to whom, on which network and at which cost, then
// "Back" and "Authorise & Sign Transfer".

import { TriangleAlert } from "lucide-react";
import type { ReactNode } from "react";
import { settlementWindowText, textDirection, tierName, txText, useLocale, useSettingsText } from "../../i18n";
import { Button } from "../../ui/button";
import { Card, CardContent } from "../../ui/card";
import { Spinner } from "../../ui/spinner";
import { sharedFractionDigits } from "../../lib/btc-amount";
import { figureLocale } from "../../lib/figures";
import { isSatsText, previewBtcFigure, satsFigure } from "./amounts";
import { approvalRecipient } from "./approval-payload";
import type { PreparedApproval, ReviewedRoute } from "./authorization-context";
import type { PreviewKind } from "./preview-flow";
import { routeSplitText } from "./route-split-text";
import type { TransferPreview } from "./transfer-preview";
import { BUILT_IN_TIERS } from "./fee-tiers";
import { nameChain } from "./external-network";
import { receiptTexts } from "./screens/receipt-texts";

const BUILT_IN_TIER_IDS: ReadonlySet<string> = new Set(BUILT_IN_TIERS.map((tier) => String(tier.id)));

export interface TransferPreviewScreenProps {
  kind: PreviewKind;
  preview: TransferPreview;
  recipient: string;
  /** The network label of the configured network. */
  networkLabel: string;
  network: string;
  preparedApproval: PreparedApproval | undefined;
  reviewedRoute: ReviewedRoute | undefined;
  /** The preview is of an original payment resumed from its pending screen. */
  resumingOriginal?: boolean;
  busy: boolean;
  authorizing: boolean;
  onBack: () => void;
  onAuthorize: () => void;
}

function Row({ label, children, testId }: { label: string; children: ReactNode; testId?: string }) {
  return (
    <div className="flex flex-col gap-0.5 border-b border-border py-2 last:border-b-0 sm:flex-row sm:justify-between sm:gap-4" data-testid={testId}>
      <dt className="text-sm text-muted-foreground">{label}</dt>
      <dd className="text-sm font-medium sm:text-end">{children}</dd>
    </div>
  );
}

function Figure({ sats, exact, digits }: { sats: string; exact: boolean; digits: number }) {
  const { locale } = useLocale();
  const value = isSatsText(sats) ? BigInt(sats) : 0n;
  const figure = previewBtcFigure(value, digits);
  return (
    <span className="flex flex-col sm:items-end" dir="ltr">
      <span className="font-mono">{figure}</span>
      {exact && <bdi dir={textDirection(locale)} className="text-xs text-muted-foreground">{satsFigure(value, locale)}</bdi>}
    </span>
  );
}

export function TransferPreviewScreen(props: TransferPreviewScreenProps) {
  const { locale } = useLocale();
  const { t } = useSettingsText();
  const tx = (key: Parameters<typeof txText>[1], parameters?: Record<string, string | number>) => txText(locale, key, parameters);
  const { preview, kind } = props;
  const client = kind === "bitcoinClient" && props.preparedApproval !== undefined;
  const payload = props.preparedApproval?.payload;
  const direction = props.reviewedRoute === undefined ? undefined : String(props.reviewedRoute.quote.direction);
  const split =
    props.reviewedRoute === undefined
      ? undefined
      : routeSplitText(props.reviewedRoute.quote as unknown as Parameters<typeof routeSplitText>[0], locale);
  const splitShown = split === undefined ? undefined : nameChain(split, props.network);
  const isPrivate = preview.transferType === "private";
  // the service builds, signs and sends the payout of these routes: what is authorised here is a
  // maximum debit and a network fee limit, named as the receipt names them
  const serviceSigned = direction === "PRIVATE_TO_MAINNET" || direction === "MIXED_TO_MAINNET";
  const receiptWords = receiptTexts(locale);
  const recipientPositive = isSatsText(preview.amountSats) && BigInt(preview.amountSats) > 0n;
  const recipient = client ? approvalRecipient(payload!).address : recipientPositive ? props.recipient : "...";
  // a test network's own label already says it is one: no second qualifier
  const networkText = client
    ? `${props.networkLabel}${props.network === "mainnet" ? " — Real BTC" : ""}`
    : direction === "MAINNET_TO_PRIVATE"
      ? tx("txRouteBitcoinToPrivate")
      : direction === "PRIVATE_TO_MAINNET"
        ? tx("txRoutePrivateToBitcoin")
        : isPrivate
          ? tx("txRoutePrivateToPrivate")
          : tx("txRouteBitcoinToBitcoin");
  const changeSats = payload?.change?.amountSats ?? 0;
  // the approval's expiry is written in one format wherever it shows
  const expiresAt = payload === undefined ? undefined : new Date(payload.expiresAt * 1000);
  const expiry = expiresAt === undefined ? undefined : new Intl.DateTimeFormat(figureLocale(locale), { dateStyle: "medium", timeStyle: "short" }).format(expiresAt);
  const expiryTime = expiresAt === undefined ? undefined : new Intl.DateTimeFormat(figureLocale(locale), { timeStyle: "short" }).format(expiresAt);
  // the tier and its window in the user's language wherever the tier is one of ours (the service
  // answers them in English)
  const builtInTier = BUILT_IN_TIER_IDS.has(preview.selectedTierId.toLowerCase());
  const shownTierName = builtInTier ? tierName(locale, preview.selectedTierId) : preview.tierName;
  const shownWindow =
    client && expiryTime !== undefined
      ? tx("txApprovalExpires", { time: expiryTime })
      : isPrivate && builtInTier && preview.completionDelaySeconds > 0
        ? settlementWindowText(locale, preview.completionDelaySeconds)
        : preview.estimatedWindow;
  const serviceFeeZero = preview.serviceFeeSats === "0";
  const showMinerFee = preview.transferType === "bitcoin" || (isSatsText(preview.minerFeeSats) && BigInt(preview.minerFeeSats) > 0n);
  // every BTC figure of the review in one precision: the most precise one sets it
  const digits = sharedFractionDigits(
    [preview.amountSats, preview.serviceFeeSats, preview.minerFeeSats, preview.totalDeductedSats, client ? String(changeSats) : "0"]
      .filter(isSatsText)
      .map((sats) => BigInt(sats)),
  );

  return (
    <section data-screen="send-preview" aria-labelledby="send-preview-title" className="flex flex-col gap-4">
      <div role="note" className="flex items-center gap-2 rounded-md border border-amber-500/50 bg-amber-500/10 p-3 text-sm">
        <TriangleAlert aria-hidden="true" className="size-4 shrink-0 text-amber-600 dark:text-amber-400" />
        {tx("txReviewTransfer")}
      </div>
      <Card>
        <CardContent className="flex flex-col gap-4">
          <h1 id="send-preview-title" className="text-xl font-semibold">
            {tx("txTransferDetails")}
          </h1>
          {splitShown !== undefined && (
            <p data-testid="route-split" className="rounded-md bg-muted p-3 text-sm">
              {splitShown}
            </p>
          )}
          <dl data-testid="preview-details">
            <Row label={tx("txRecipient")} testId="preview-recipient">
              <span dir="ltr" className="font-mono break-all [unicode-bidi:isolate]">
                {recipient}
              </span>
            </Row>
            <Row label={tx("txNetwork")} testId="preview-network">
              {networkText}
            </Row>
            {client && expiry !== undefined && <Row label={tx("txApprovalExpiry")}>{expiry}</Row>}
            <Row label={tx("txEstimatedSettlement")}>
              {isPrivate ? tx("txPrincipalDelivery", { window: shownWindow }) : shownWindow}
            </Row>
          </dl>
          {isPrivate && (
            <p className="-my-2 text-xs text-muted-foreground">
              {direction === "MAINNET_TO_PRIVATE" ? tx("txRouteMainnetPrivateExplanation") : tx("txRoutePrivateExplanation")}
            </p>
          )}
          <dl>
            <Row label={tx("txProcessingTier")} testId="preview-tier">
              {isPrivate ? shownTierName : tx("txBitcoinNetwork")}
            </Row>
          </dl>
          <dl data-testid="preview-amounts">
            <Row label={tx("txRecipientReceives")} testId="preview-recipient-amount">
              <Figure sats={preview.amountSats} exact={client} digits={digits} />
            </Row>
            <Row label={client ? tx("txServiceFee") : `${tx("txServiceFee")} (${preview.feePercent}%)`} testId="preview-service-fee">
              {/* a fee is added to the total: it carries no sign */}
              <Figure sats={serviceFeeZero ? "0" : preview.serviceFeeSats} exact={client} digits={digits} />
            </Row>
            {showMinerFee && (
              <Row
                label={client ? tx("txExactMinerFee") : serviceSigned ? receiptWords.networkFeeLimit : tx("txEstimatedMinerFee")}
                testId="preview-miner-fee"
              >
                <Figure sats={preview.minerFeeSats} exact={client} digits={digits} />
              </Row>
            )}
            {client && (
              <Row label={tx("txChangeWallet")} testId="preview-change">
                <span className="flex flex-col sm:items-end" dir="ltr">
                  <span className="font-mono">{previewBtcFigure(BigInt(changeSats), digits)}</span>
                  <bdi dir={textDirection(locale)} className="text-xs text-muted-foreground">{satsFigure(BigInt(changeSats), locale)}</bdi>
                </span>
              </Row>
            )}
            <Row label={serviceSigned ? receiptWords.maxDebit : tx("txTotalDeducted")} testId="preview-total">
              <Figure sats={preview.totalDeductedSats} exact={client} digits={digits} />
            </Row>
            <Row label={tx("txRemainingBalance")}>
              {client ? (
                <span className="flex flex-col sm:items-end" dir="ltr">
                  <span className="font-mono">{previewBtcFigure(BigInt(changeSats), digits)}</span>
                  <bdi dir={textDirection(locale)} className="text-xs text-muted-foreground">{satsFigure(BigInt(changeSats), locale)}</bdi>
                </span>
              ) : (
                tx("txAfterSettlement")
              )}
            </Row>
          </dl>
          <div className="flex flex-col gap-2 sm:flex-row sm:justify-end">
            <Button tone="outline" data-testid="preview-back" disabled={props.busy || props.authorizing} onClick={props.onBack}>
              {props.resumingOriginal === true ? tx("txBackToEdit") : t("back")}
            </Button>
            <Button data-testid="authorise-sign" disabled={props.busy || props.authorizing} onClick={props.onAuthorize}>
              {props.authorizing && <Spinner label={tx("txAuthoriseSign")} className="size-4" />}
              {tx("txAuthoriseSign")}
            </Button>
          </div>
        </CardContent>
      </Card>
    </section>
  );
}
