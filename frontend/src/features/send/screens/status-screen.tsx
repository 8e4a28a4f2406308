// "Verify the original payment": the pending payment's reference and the one safe action, a check
// of that same payment. These texts are English only; the status text itself is in the reader's
// language.

import { Link } from "wouter";
import { DEFAULT_LOCALE, satsUnit, useLocale } from "../../../i18n";
import { Button, buttonClasses } from "../../../ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "../../../ui/card";
import { isCancellable, isResumable } from "../route-states";
import type { PaymentIdentity } from "../pending/payment-identity";
import { localizedPaymentMessage } from "../pending/payment-message-texts";

export const TIMEOUT_NOTE = "A timeout does not prove that payment failed. Do not create a replacement payment. You can check Activity without changing this operation.";

export interface StatusScreenProps {
  statusText: string;
  foreground: PaymentIdentity | null;
  routeRecord: Readonly<Record<string, unknown>> | null;
  recoveryOnly: boolean;
  checking: boolean;
  onCheck: () => void;
  onAnotherPayment: () => void;
  onResume?: () => void;
  onCancelRoute?: () => void;
}

function positive(value: unknown): value is string {
  return typeof value === "string" && /^[0-9]+$/.test(value) && BigInt(value) > 0n;
}

export function StatusScreen({ statusText, foreground, routeRecord, recoveryOnly, checking, onCheck, onAnotherPayment, onResume, onCancelRoute }: StatusScreenProps) {
  const { locale } = useLocale();
  const route = routeRecord;
  const sats = satsUnit(DEFAULT_LOCALE);
  const checkLabel = checking ? "Checking original payment…" : recoveryOnly ? "Check existing payment status" : "Check original payment / retry same operation";
  const state = route === null ? "" : String(route.state);
  return (
    <Card className="mx-auto w-full max-w-xl" data-testid="payment-status-screen">
      <CardHeader>
        <CardTitle>
          <h2>Verify the original payment</h2>
        </CardTitle>
      </CardHeader>
      <CardContent className="grid gap-4 text-sm">
        {statusText !== "" && (
          <p role="status" data-testid="payment-status-text">
            {localizedPaymentMessage(locale, statusText)}
          </p>
        )}
        {foreground !== null && (
          <p>
            Operation:{" "}
            <bdi dir="ltr" className="font-mono text-xs" data-testid="payment-status-operation">
              {foreground.operationId}
            </bdi>
          </p>
        )}
        {route !== null && (
          <div className="grid gap-1" data-testid="payment-status-route">
            <p>Status: {state}</p>
            <p>
              Recipient: <bdi dir="ltr">{String(route.destination ?? "")}</bdi>
            </p>
            <p>{`Recipient receives ${String(route.amountSats)} ${sats}; total authorized debit up to ${String(route.totalDebitSats)} ${sats}.`}</p>
            {positive(route.privateContributionSats) && state !== "CREATED" && state !== "AUTHORIZED" && (
              <p>{`The ${route.privateContributionSats}-sat Private contribution is reserved for this original payment and is excluded from your spendable balance until delivery or safe cancellation.`}</p>
            )}
            {typeof route.fundingTxid === "string" && route.fundingTxid !== "" && (
              <p>If cancellation is still safe, confirmed funding returns to Private. The funding transaction's network fee has already been spent.</p>
            )}
          </div>
        )}
        <div className="flex flex-wrap gap-2">
          <Button onClick={onCheck} disabled={foreground === null || checking} data-testid="check-original-payment">
            {checkLabel}
          </Button>
          <Link href="/wallet-setup" className={buttonClasses("outline")}>
            Authenticate wallet again
          </Link>
          {!recoveryOnly && route !== null && isResumable(route) && onResume !== undefined && (
            <Button tone="outline" onClick={onResume}>
              Review and resume original payment
            </Button>
          )}
          {!recoveryOnly && route !== null && isCancellable(route) && onCancelRoute !== undefined && (
            <Button tone="outline" onClick={onCancelRoute}>
              {route.direction === "PRIVATE_TO_MAINNET" && route.state === "CREATED"
                ? "Cancel failed preparation and return to Send"
                : "Cancel original unsigned payment"}
            </Button>
          )}
          {!recoveryOnly && foreground !== null && (
            <Button tone="outline" onClick={onAnotherPayment} data-testid="status-another-payment">
              Send another payment
            </Button>
          )}
        </div>
        <p className="text-muted-foreground">{TIMEOUT_NOTE}</p>
      </CardContent>
    </Card>
  );
}
