// The overview at "/": three balances from the wallet summary and the five newest events of the
// activity list, both asked again every 5 seconds under the signed-in wallet's session. Without a
// fully authenticated session it waits for one.

import { useQuery } from "@tanstack/react-query";
import { Link } from "wouter";
import { RECENT_ACTIVITY_PARAMS, activityQueryOptions } from "../../api/activity";
import { useGetBitcoinFiatRates } from "../../api/bitcoin-fiat-rates";
import { useWalletPreferences } from "../../api/effective-preferences";
import { walletSummaryQueryOptions, type WalletSummary } from "../../api/wallet-summary";
import { satsUnit, txText, useLocale, useSettingsText, type Locale, type TxTextKey, type TextParameters } from "../../i18n";
import { fiatValueText } from "../../lib/fiat-value";
import { useWalletSessionIdentity } from "../../session/use-wallet-session-identity";
import { Button } from "../../ui/button";
import { Spinner } from "../../ui/spinner";
import { ActivityRow } from "./activity-row";
import { BalanceCard, BalanceCardPlaceholder, type BalanceCardVariant } from "./balance-card";
import { cardAmount, overviewFractionDigits, satsText } from "./amounts";

export const DASHBOARD_REFETCH_MS = 5_000;
const RECENT_ROWS = 5;

function useTx(): (key: TxTextKey, parameters?: TextParameters) => string {
  const { locale } = useLocale();
  return (key, parameters) => txText(locale, key, parameters);
}

/** The network name shown in titles: the first word of the summary's network, "Bitcoin" without one. */
export function networkName(summary: Pick<WalletSummary, "network"> | undefined): string {
  const first = summary?.network.trim().split(/\s+/)[0];
  return first === undefined || first === "" ? "Bitcoin" : first;
}

export function DashboardPage() {
  const identity = useWalletSessionIdentity();
  const tx = useTx();
  if (identity === null) {
    return (
      <section data-screen="dashboard" aria-busy="true" className="flex min-h-[50vh] flex-col items-center justify-center gap-3 text-center">
        <Spinner label={tx("txOverviewInitialising")} className="size-8 text-primary" />
        <h1 className="text-xl font-semibold">{tx("txOverviewInitialising")}</h1>
        <p className="text-sm text-muted-foreground">{tx("txOverviewConnecting")}</p>
      </section>
    );
  }
  return <DashboardBody key={identity} identity={identity} />;
}

function ConnectionNotice() {
  const tx = useTx();
  return (
    <div role="alert" className="flex flex-col gap-3 rounded-lg border border-amber-500/40 bg-amber-500/10 p-4 text-sm text-amber-800 dark:text-amber-300">
      <p>{tx("txServerUnavailable")}</p>
      <div>
        <Button tone="outline" size="sm" onClick={() => window.location.reload()}>
          {tx("txRetry")}
        </Button>
      </div>
    </div>
  );
}

interface CardRow {
  title: string;
  btc: string;
  sats: string;
  subtitle: string;
  variant: BalanceCardVariant;
}

function cardRows(summary: WalletSummary, tx: ReturnType<typeof useTx>): CardRow[] {
  const network = networkName(summary);
  return [
    { title: tx("txConfirmedDeposits", { network }), btc: summary.btcBalance, sats: summary.confirmedDepositSats, subtitle: tx("txConfirmedBitcoin"), variant: "default" },
    { title: tx("txPrivateBalance"), btc: summary.privateBalance, sats: summary.availableSats, subtitle: tx("txSpendableLedger"), variant: "primary" },
    { title: tx("txPendingNetwork"), btc: summary.pendingBalance, sats: summary.pendingSats, subtitle: tx("txPendingNetworkExplanation", { network }), variant: "muted" },
  ];
}

function fiatText(sats: string, rates: Parameters<typeof fiatValueText>[1], currency: string, locale: Locale, unavailable: string) {
  if (!/^[0-9]+$/.test(sats)) return unavailable;
  return fiatValueText(BigInt(sats), rates, currency, locale) ?? unavailable;
}

function DashboardBody({ identity }: { identity: string }) {
  const { locale } = useLocale();
  const { t } = useSettingsText();
  const tx = useTx();
  const summary = useQuery({ ...walletSummaryQueryOptions(identity), refetchInterval: DASHBOARD_REFETCH_MS });
  const activity = useQuery({ ...activityQueryOptions(RECENT_ACTIVITY_PARAMS, identity), refetchInterval: DASHBOARD_REFETCH_MS });
  const rates = useGetBitcoinFiatRates();
  const { preferences } = useWalletPreferences();
  const unavailable = t("fiatUnavailable");

  const items = activity.data?.items ?? [];
  let recent;
  if (activity.isPending || (activity.data === undefined && !activity.isError)) {
    recent = <p className="px-4 py-6 text-sm text-muted-foreground">{tx("txLoadingLogs")}</p>;
  } else if (items.length > 0) {
    recent = (
      <ul className="divide-y divide-border">
        {items.slice(0, RECENT_ROWS).map((event) => (
          <ActivityRow key={event.id} event={event} />
        ))}
      </ul>
    );
  } else if (activity.isError) {
    recent = (
      <div className="p-4">
        <ConnectionNotice />
      </div>
    );
  } else {
    recent = (
      <div className="px-4 py-8 text-center">
        <p className="font-medium">{tx("txNoRecentActivity")}</p>
        <p className="text-sm text-muted-foreground">{tx("txHistoryAppears")}</p>
      </div>
    );
  }

  return (
    <section data-screen="dashboard" aria-labelledby="dashboard-title" className="flex flex-col gap-6">
      <header>
        <h1 id="dashboard-title" className="text-2xl font-semibold">
          {tx("txOverview")}
        </h1>
        <p className="text-sm text-muted-foreground">{tx("txOverviewDescription")}</p>
      </header>

      {summary.isError ? <ConnectionNotice /> : null}
      {/* a failed refresh hides the balances it could not confirm: no stale figures under the notice */}
      {summary.data !== undefined && !summary.isError ? (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          {cardRows(summary.data, tx).map((row, _index, rows) => (
            <BalanceCard
              key={row.variant}
              title={row.title}
              btc={`${cardAmount(row.btc, row.sats, overviewFractionDigits(rows, items.slice(0, RECENT_ROWS))).btc} BTC`}
              sats={`${satsText(row.sats, locale)} ${satsUnit(locale)}`}
              fiat={fiatText(row.sats, rates.data?.rates, preferences.preferredFiat, locale, unavailable)}
              subtitle={row.subtitle}
              variant={row.variant}
            />
          ))}
        </div>
      ) : summary.isError ? null : (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          <BalanceCardPlaceholder />
          <BalanceCardPlaceholder />
          <BalanceCardPlaceholder />
        </div>
      )}

      <section aria-labelledby="recent-activity-title" className="rounded-xl border bg-card">
        <div className="flex items-center justify-between border-b px-4 py-3">
          <h2 id="recent-activity-title" className="text-lg font-semibold">
            {tx("txRecentActivity")}
          </h2>
          <Link href="/activity" className="text-sm text-primary underline-offset-4 hover:underline">
            {tx("txViewAll")}
          </Link>
        </div>
        {recent}
      </section>
    </section>
  );
}
