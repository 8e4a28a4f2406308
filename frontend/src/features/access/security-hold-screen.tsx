// The screen a wallet under a security hold sees in place of everything else: the hold texts in
// the language last used with that wallet, the help address, and the two ways on.

import { TriangleAlert } from "lucide-react";
import { useSyncExternalStore } from "react";
import { isSupportedLocale, localeEntry, textDirection, useSettingsText } from "../../i18n";
import { getWalletHoldSnapshot, subscribeWalletHold } from "../../session/desktop-session";
import { Button } from "../../ui/button";
import { holdScreenLocale } from "./hold-locale";
import { holdTexts } from "./hold-texts";
import { supportEmail } from "./support-email";

const WORDMARK = "VELMORANT";
const MAKER = "QUORVAST";

export interface SecurityHoldScreenProps {
  onRetry: () => void;
  onManage: () => void;
  /** While a retry runs its button is disabled. */
  retrying?: boolean;
}

export function SecurityHoldScreen({ onRetry, onManage, retrying = false }: SecurityHoldScreenProps) {
  const { locale, t } = useSettingsText();
  const held = useSyncExternalStore(subscribeWalletHold, getWalletHoldSnapshot, () => null);
  const holdLocale = holdScreenLocale(held, locale);
  const texts = localeEntry(holdTexts, holdLocale);
  const direction = isSupportedLocale(holdLocale) ? textDirection(holdLocale) : "ltr";
  const email = supportEmail();

  return (
    <main className="flex min-h-screen items-center justify-center bg-background p-6 text-foreground">
      <section
        role="alert"
        aria-labelledby="security-hold-title"
        lang={holdLocale}
        dir={direction}
        data-testid="security-hold-screen"
        className="flex w-full max-w-lg flex-col items-center gap-5"
      >
        <p className="text-sm font-semibold tracking-[0.3em] text-amber-800 uppercase dark:text-amber-300">{WORDMARK}</p>
        <div className="flex size-16 items-center justify-center rounded-full border-2 border-amber-500/60 bg-amber-500/10">
          <TriangleAlert aria-hidden="true" className="size-8 text-amber-700 dark:text-amber-300" />
        </div>
        <h1 id="security-hold-title" className="w-full text-start text-2xl font-semibold">
          {texts.holdTitle}
        </h1>
        <p className="w-full text-start text-muted-foreground">{texts.holdBody}</p>
        {email !== undefined && (
          <p dir="ltr" className="w-full text-start font-mono text-sm">
            {email}
          </p>
        )}
        <p className="w-full rounded-lg border border-border px-4 py-3 text-start text-sm">{texts.holdKeys}</p>
        <div className="flex w-full flex-col gap-2" lang={locale}>
          <Button className="w-full" onClick={onRetry} disabled={retrying}>
            {t("tryAgain")}
          </Button>
          <Button className="w-full" tone="outline" onClick={onManage}>
            {t("manageNativeVault")}
          </Button>
        </div>
        <p className="text-xs tracking-widest text-muted-foreground [font-variant-caps:all-small-caps]">{MAKER}</p>
      </section>
    </main>
  );
}
