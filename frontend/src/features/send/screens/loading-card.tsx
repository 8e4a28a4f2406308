// The card shown while a payment is being submitted or checked: nothing else, so nothing can be
// sent twice meanwhile.

import { LockKeyholeIcon, ShieldIcon } from "lucide-react";
import { useSettingsText } from "../../../i18n";
import { Card, CardContent } from "../../../ui/card";
import { receiptTexts } from "./receipt-texts";

export function PaymentLoadingCard() {
  const { locale } = useSettingsText();
  const texts = receiptTexts(locale);
  return (
    <Card role="status" aria-busy="true" aria-live="polite" className="mx-auto w-full max-w-xl" data-testid="payment-loading-card">
      <CardContent className="grid justify-items-center gap-3 py-10 text-center">
        <span className="relative inline-flex size-12 animate-spin items-center justify-center [animation-duration:3s]" aria-hidden="true">
          <ShieldIcon className="size-12 text-primary" />
          <LockKeyholeIcon className="absolute size-5 text-primary" />
        </span>
        <h2 className="text-lg font-semibold">{texts.loadingTitle}</h2>
        <p className="text-sm text-muted-foreground">{texts.loadingDescription}</p>
        <hr className="w-full border-border" />
        <p className="text-sm font-medium text-amber-600 dark:text-amber-400">{texts.loadingWarning}</p>
      </CardContent>
    </Card>
  );
}
