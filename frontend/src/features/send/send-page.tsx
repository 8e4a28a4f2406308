// The page behind "/send": the payment record of the page (pending payment, receipts, submission)
// above one send screen per wallet, mode, access permission and query string (a change of any
// throws the screen's state away), the unresolved-payment screens in front of it, or the
// watch-only card for a wallet that cannot sign.

import { Eye } from "lucide-react";
import { useEffect, useState } from "react";
import { Link, useSearch } from "wouter";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { txText, useLocale } from "../../i18n";
import { nativeWallet } from "../../native-bridge/native-wallet";
import { useWalletSessionIdentity } from "../../session/use-wallet-session-identity";
import { buttonClasses } from "../../ui/button";
import { Card, CardContent, CardDescription, CardHeader, CardTitle } from "../../ui/card";
import type { ContactPickerSlot } from "./contact-picker-slot";
import { PendingPaymentGate } from "./pending/pending-payment-gate";
import { SendPaymentProvider } from "./pending/send-payment-context";
import { SendScreen } from "./send-screen";
import { SendHeading } from "./send-heading";

export interface SendPageProps {
  /** Asked for by the restricted-region screen, which embeds the page for status checks only. */
  recoveryOnly?: boolean;
  /** Normal access as the access gate grants it, with its permission key. */
  normalAccess: boolean;
  permissionKey: number;
  isNormalAccessCurrent: () => boolean;
  contactPicker?: ContactPickerSlot;
}

/** The screen key: wallet (or "locked"), recovery-only flag, permission key and query, joined by ":". */
export function sendScreenKey(walletId: string | null, recoveryOnly: boolean, permissionKey: number, search: string): string {
  return [walletId ?? "locked", String(recoveryOnly), String(permissionKey), search].join(":");
}

function useWatchOnly(): boolean {
  const [watchOnly, setWatchOnly] = useState(false);
  useEffect(() => {
    if (!isNativeDesktop()) return;
    let live = true;
    nativeWallet.publicInfo().then(
      (info) => live && setWatchOnly(info.wallet_kind === "watch_only"),
      () => {},
    );
    return () => {
      live = false;
    };
  }, []);
  return watchOnly;
}

function WatchOnlyScreen() {
  const { locale } = useLocale();
  return (
    <section data-screen="send" data-variant="watch-only" aria-labelledby="send-title" className="flex flex-col gap-6">
      <SendHeading />
      <Card>
        <CardHeader>
          <CardTitle className="flex items-center gap-2">
            <Eye aria-hidden="true" className="size-5" />
            {txText(locale, "txWatchOnlyWallet")}
          </CardTitle>
          <CardDescription>{txText(locale, "txWatchOnlySend")}</CardDescription>
        </CardHeader>
        <CardContent>
          <Link href="/receive" className={buttonClasses("outline")}>
            {txText(locale, "txGoToReceive")}
          </Link>
        </CardContent>
      </Card>
    </section>
  );
}

export function SendPage(props: SendPageProps) {
  const walletId = useWalletSessionIdentity();
  const search = useSearch();
  const watchOnly = useWatchOnly();
  const recoveryOnly = props.recoveryOnly === true || (isNativeDesktop() && !props.normalAccess);
  const showWatchOnly = !recoveryOnly && watchOnly;
  // The provider sits above the keyed screen: a new screen (new wallet, mode, permission or query)
  // never loses the record of a payment being submitted or checked.
  return (
    <SendPaymentProvider recoveryOnly={recoveryOnly} isNormalAccessCurrent={props.isNormalAccessCurrent}>
      <PendingPaymentGate watchOnly={showWatchOnly ? <WatchOnlyScreen /> : undefined}>
        {recoveryOnly || showWatchOnly ? null : (
          <SendScreen
            key={sendScreenKey(walletId, recoveryOnly, props.permissionKey, search)}
            walletId={walletId}
            recoveryOnly={recoveryOnly}
            isNormalAccessCurrent={props.isNormalAccessCurrent}
            contactPicker={props.contactPicker}
          />
        )}
      </PendingPaymentGate>
    </SendPaymentProvider>
  );
}
