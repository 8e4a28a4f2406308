// The analytics view over the whole history: period and window controls, summary cards, the
// volume chart, the selected bucket's detail and the outgoing distribution.

import { ChevronLeftIcon, ChevronRightIcon, RefreshCwIcon } from "lucide-react";
import { useMemo, useState } from "react";
import { txText, useLocale } from "../../i18n";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { analyticsText, type AnalyticsKey } from "./activity-texts";
import { bucketActivity, sentVolume, type AnalyticsBucket, type AnalyticsPeriod, type BucketedActivity } from "./analytics-buckets";
import { AnalyticsChart, CATEGORY_COLOURS } from "./analytics-chart";
import { btcText, bucketLabel, windowLabel } from "./analytics-labels";
import { numberFormat } from "./kept-formats";
import { hasEarlierWindow, windowKeys } from "./analytics-window";
import { selectedIndex, windowBuckets } from "./chart-layout";
import { useAnalyticsQuery } from "./use-analytics-query";

const PERIODS: readonly AnalyticsPeriod[] = ["day", "month", "year"];
const SENT_CATEGORIES = ["internal", "external", "other"] as const;
const PERCENT: Intl.NumberFormatOptions = { style: "percent", maximumFractionDigits: 1 };

interface WindowTotals extends AnalyticsBucket {
  sent: number;
}

function totalsOf(buckets: readonly AnalyticsBucket[]): WindowTotals {
  const sum = { key: "", internal: 0, external: 0, other: 0, incoming: 0, count: 0 };
  for (const bucket of buckets) {
    sum.internal += bucket.internal;
    sum.external += bucket.external;
    sum.other += bucket.other;
    sum.incoming += bucket.incoming;
    sum.count += bucket.count;
  }
  for (const value of [sum.internal, sum.external, sum.other, sum.incoming]) {
    if (!Number.isSafeInteger(value)) throw new Error("Unsafe satoshi total");
  }
  return { ...sum, sent: sentVolume(sum) };
}

type Computed = { ok: true; data: BucketedActivity } | { ok: false };

export function AnalyticsView({ identity }: { identity: string }) {
  const { locale, t } = useLocale();
  const query = useAnalyticsQuery(identity);
  const [period, setPeriod] = useState<AnalyticsPeriod>("month");
  const [offset, setOffset] = useState(0);
  const [chosen, setChosen] = useState<string | null>(null);

  const computed = useMemo((): Computed | null => {
    if (query.data === undefined) return null;
    try {
      return { ok: true, data: bucketActivity(query.data, period) };
    } catch {
      return { ok: false };
    }
  }, [query.data, period]);

  const now = new Date();
  const earliestKey = computed?.ok === true ? computed.data.earliestKey : null;
  const keys = windowKeys(period, offset, now, earliestKey);
  const buckets = computed?.ok === true ? windowBuckets(keys, computed.data.buckets) : [];
  const selected = selectedIndex(buckets, chosen);
  let totals: WindowTotals | null = null;
  let failed = query.isError || computed?.ok === false;
  if (!failed && computed?.ok === true) {
    try {
      totals = totalsOf(buckets);
    } catch {
      failed = true;
    }
  }

  const choosePeriod = (next: AnalyticsPeriod) => {
    setPeriod(next);
    setOffset(0);
    setChosen(null);
  };
  const moveWindow = (next: number) => {
    setOffset(next);
    setChosen(null);
  };
  const earlierDisabled = earliestKey === null || !hasEarlierWindow(keys, earliestKey) || query.isError;
  const fmtCount = numberFormat(locale);

  let content;
  if (failed) {
    content = (
      <div role="alert" className="flex flex-col items-center gap-3 rounded-md border p-8 text-center">
        <p className="max-w-prose text-sm">{txText(locale, "txServerUnavailable")}</p>
        <Button tone="outline" onClick={() => void query.refetch({ cancelRefetch: false })}>
          {txText(locale, "txRetry")}
        </Button>
      </div>
    );
  } else if (computed === null || totals === null) {
    content = <p className="p-8 text-center text-sm text-muted-foreground">{t("loading")}</p>;
  } else {
    const omitted = computed.ok ? computed.data.omitted : 0;
    const bucket = buckets[selected];
    content = (
      <div className="flex flex-col gap-4">
        <div className="flex flex-wrap items-baseline justify-between gap-2">
          <p data-window-label className="font-medium">
            {windowLabel(locale, period, keys)}
          </p>
          {omitted > 0 ? (
            <p data-omitted className="text-xs text-amber-700 dark:text-amber-400">
              {analyticsText(locale, "omitted")} ({fmtCount.format(omitted)})
            </p>
          ) : null}
        </div>
        {totals.count === 0 ? (
          <div data-analytics-empty className="flex flex-col items-center gap-1 rounded-md border p-8 text-center">
            <p className="font-medium">{analyticsText(locale, "empty")}</p>
            <p className="text-sm text-muted-foreground">{analyticsText(locale, "emptyDetail")}</p>
          </div>
        ) : (
          <>
            <dl className="grid grid-cols-2 gap-3 sm:grid-cols-5" data-summary>
              {(
                [
                  ["sent", btcText(totals.sent)],
                  ["internal", btcText(totals.internal)],
                  ["external", btcText(totals.external)],
                  ["received", btcText(totals.incoming)],
                  ["count", fmtCount.format(totals.count)],
                ] as Array<[AnalyticsKey, string]>
              ).map(([key, value]) => (
                <div key={key} data-summary-card={key} className="rounded-md border p-3">
                  <dt className="text-xs text-muted-foreground">{analyticsText(locale, key)}</dt>
                  <dd dir="ltr" className="technical-value font-mono text-sm font-semibold">
                    {value}
                  </dd>
                </div>
              ))}
            </dl>
            <section aria-labelledby="analytics-volume" className="flex flex-col gap-2">
              <div className="flex flex-wrap items-center justify-between gap-2">
                <h2 id="analytics-volume" className="font-medium">
                  {analyticsText(locale, "volume")}
                </h2>
                <ul className="flex flex-wrap gap-3 text-xs" aria-label={analyticsText(locale, "volume")}>
                  {(["internal", "external", "other", "received"] as const).map((key) => (
                    <li key={key} className="flex items-center gap-1">
                      <span aria-hidden="true" className="size-2.5 rounded-sm" style={{ background: CATEGORY_COLOURS[key] }} />
                      {analyticsText(locale, key)}
                    </li>
                  ))}
                </ul>
              </div>
              <div dir="ltr" className="overflow-x-auto">
                <AnalyticsChart period={period} buckets={buckets} selected={selected} onSelect={setChosen} />
              </div>
            </section>
            {bucket !== undefined ? (
              <div aria-live="polite" data-bucket-detail className="rounded-md border p-3 text-sm">
                <p className="font-medium">{bucketLabel(locale, period, bucket.key)}</p>
                <dl className="mt-2 grid grid-cols-2 gap-x-6 gap-y-1 sm:grid-cols-3">
                  {(
                    [
                      ["internal", btcText(bucket.internal)],
                      ["external", btcText(bucket.external)],
                      ["other", btcText(bucket.other)],
                      ["received", btcText(bucket.incoming)],
                      ["sent", btcText(sentVolume(bucket))],
                      ["count", fmtCount.format(bucket.count)],
                    ] as Array<[AnalyticsKey, string]>
                  ).map(([key, value]) => (
                    <div key={key} className="flex justify-between gap-2">
                      <dt className="text-muted-foreground">{analyticsText(locale, key)}</dt>
                      <dd dir="ltr" className="technical-value font-mono">
                        {value}
                      </dd>
                    </div>
                  ))}
                </dl>
              </div>
            ) : null}
            {totals.sent > 0 ? (
              <section aria-labelledby="analytics-distribution" data-distribution className="flex flex-col gap-2">
                <h2 id="analytics-distribution" className="font-medium">
                  {analyticsText(locale, "distribution")}
                </h2>
                <div aria-hidden="true" className="flex h-3 w-full overflow-hidden rounded-full bg-muted">
                  {SENT_CATEGORIES.map((key) => (
                    <div key={key} style={{ width: `${(totals[key] / totals.sent) * 100}%`, background: CATEGORY_COLOURS[key] }} />
                  ))}
                </div>
                <ul className="flex flex-col gap-1 text-sm">
                  {SENT_CATEGORIES.map((key) => (
                    <li key={key} className="flex flex-wrap items-center gap-2">
                      <span aria-hidden="true" className="size-2.5 rounded-sm" style={{ background: CATEGORY_COLOURS[key] }} />
                      <span>{analyticsText(locale, key)}</span>
                      <span className="text-muted-foreground">
                        {numberFormat(locale, PERCENT).format(totals[key] / totals.sent)}
                      </span>
                      <span dir="ltr" className="technical-value font-mono">
                        {btcText(totals[key])}
                      </span>
                    </li>
                  ))}
                </ul>
              </section>
            ) : null}
          </>
        )}
      </div>
    );
  }

  return (
    <section aria-labelledby="analytics-title" data-analytics className="flex flex-col gap-4 rounded-lg border bg-card p-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 id="analytics-title" className="text-xl font-semibold">
            {analyticsText(locale, "title")}
          </h1>
          <p className="text-sm text-muted-foreground">{analyticsText(locale, "description")}</p>
        </div>
        <Button tone="outline" size="sm" disabled={query.isFetching} onClick={() => void query.refetch({ cancelRefetch: false })}>
          {/* The icon turns in eight steps a second rather than smoothly: a smooth turn has the page
              redraw it every frame for as long as a walk of the whole history runs, and on a
              software-painted window that slowed the walk itself by about a third. */}
          <RefreshCwIcon aria-hidden="true" className={cn(query.isFetching && "animate-spin [animation-timing-function:steps(8,end)]")} />
          {analyticsText(locale, "refresh")}
        </Button>
      </header>
      <div className="flex flex-wrap items-center gap-2">
        <div role="group" aria-label={analyticsText(locale, "title")} className="inline-flex gap-1">
          {PERIODS.map((choice) => (
            <Button
              key={choice}
              tone={period === choice ? "primary" : "outline"}
              size="sm"
              aria-pressed={period === choice}
              onClick={() => choosePeriod(choice)}
            >
              {analyticsText(locale, choice)}
            </Button>
          ))}
        </div>
        <Button tone="outline" size="sm" disabled={earlierDisabled} onClick={() => moveWindow(offset + 1)}>
          <ChevronLeftIcon aria-hidden="true" className="rtl:rotate-180" />
          {analyticsText(locale, "earlier")}
        </Button>
        <Button tone="outline" size="sm" disabled={offset === 0} onClick={() => moveWindow(Math.max(0, offset - 1))}>
          {analyticsText(locale, "later")}
          <ChevronRightIcon aria-hidden="true" className="rtl:rotate-180" />
        </Button>
        <span className="text-xs text-muted-foreground">{analyticsText(locale, "utc")}</span>
      </div>
      {content}
    </section>
  );
}
