// The activity log: search, filters and chips, the server-paged table of events, the counter and
// the footer. Filter, sort and rows per page are kept across visits (see kept-view.ts).

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ChevronLeftIcon, ChevronRightIcon, EyeIcon, SearchIcon, SlidersHorizontalIcon, XIcon } from "lucide-react";
import { useEffect, useMemo, useRef, useState } from "react";
import type { ActivityPage, ActivitySort } from "../../api/activity";
import { describeRuntimeError } from "../../api/api-runtime";
import { txText, useLocale } from "../../i18n";
import { activityLabel } from "../../i18n/activity-labels";
import { Button } from "../../ui/button";
import { Input } from "../../ui/input";
import { Popover, PopoverContent, PopoverTrigger } from "../../ui/popover";
import { Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "../../ui/select";
import { Spinner } from "../../ui/spinner";
import { DEFAULT_FILTER, SORTS, activeCriteria, filterParams, withoutCriterion, type ActivityFilter } from "./activity-filter";
import { startFirstFetch } from "../../api/first-fetch";
import { activityLogQueryOptions } from "./activity-queries";
import { ActivityRow } from "./activity-row";
import { activityExtraText, filterText } from "./activity-texts";
import { chipText } from "./filter-labels";
import { FilterPanel } from "./filter-panel";
import { useKeptActivityView } from "./kept-view";
import { ROWS_PER_PAGE, pageCount, serverSlice, shownRange, type RowsPerPage } from "./paging";
import { useDebounced } from "./use-debounced";
import { useIndicativeFiat } from "./use-indicative-fiat";
import { useLocalDay } from "./use-local-day";
import { useWatchOnly } from "./use-watch-only";

export const SEARCH_DEBOUNCE_MS = 300;
export const AMOUNT_DEBOUNCE_MS = 500;

const SORT_KEYS = { newest: "txNewest", oldest: "txOldest", highest: "txHighestAmount", lowest: "txLowestAmount" } as const;

/** The filter the query uses: searches and amounts as they were after their pauses. */
function useQueryFilter(filter: ActivityFilter, identity: string | null): ActivityFilter {
  const searches = useDebounced(JSON.stringify([filter.search, filter.walletSearch, filter.transactionSearch]), SEARCH_DEBOUNCE_MS, identity);
  const amounts = useDebounced(
    JSON.stringify([filter.amountExact ?? null, filter.amountMin ?? null, filter.amountMax ?? null]),
    AMOUNT_DEBOUNCE_MS,
    identity,
  );
  return useMemo(() => {
    const [search, walletSearch, transactionSearch] = JSON.parse(searches) as [string, string, string];
    const [exact, min, max] = JSON.parse(amounts) as [string | null, string | null, string | null];
    return {
      ...filter,
      search,
      walletSearch,
      transactionSearch,
      amountExact: exact ?? undefined,
      amountMin: min ?? undefined,
      amountMax: max ?? undefined,
    };
  }, [filter, searches, amounts]);
}

export function ActivityLog({ identity }: { identity: string | null }) {
  const { locale } = useLocale();
  const watchOnly = useWatchOnly();
  const fiat = useIndicativeFiat();
  const { view, setFilter, setSort, setRows } = useKeptActivityView(identity);
  const [page, setPage] = useState(1);
  const [expanded, setExpanded] = useState<{ signature: string; id: string } | null>(null);
  const { filter, sort, rows } = view;

  const queryFilter = useQueryFilter(filter, identity);
  const slice = serverSlice(rows, page);
  // the preset bounds are read at the current time again when the local day changes
  const day = useLocalDay();
  const params = useMemo(
    () => {
      void day;
      return { sort, page: slice.page, pageSize: slice.pageSize, ...filterParams(queryFilter, new Date()) };
    },
    [sort, slice.page, slice.pageSize, queryFilter, day],
  );
  const client = useQueryClient();
  const options = activityLogQueryOptions(params, identity);
  startFirstFetch(client, options);
  const query = useQuery(options);
  const last = useRef<ActivityPage | undefined>(undefined);
  if (query.data !== undefined) last.current = query.data;
  const total = last.current?.total ?? 0;

  // A total that shrank below the current page moves to the last page.
  useEffect(() => {
    if (query.data === undefined) return;
    const pages = pageCount(query.data.total, rows);
    if (page > pages) setPage(pages);
  }, [query.data, page, rows]);

  const signature = `${JSON.stringify(params)}|${rows}|${page}`;
  const expandedId = expanded !== null && expanded.signature === signature ? expanded.id : null;

  const changeFilter = (change: (previous: ActivityFilter) => ActivityFilter) => {
    setFilter(change);
    setPage(1);
  };
  const chips = activeCriteria(filter);
  const canClear = chips.length > 0 || filter.search !== "";

  const shown = query.data?.items.slice(slice.start, slice.start + rows) ?? [];
  // without a session nothing is read: the log has no data rather than a load that never ends
  const loading = identity !== null && query.isPending;
  const counter =
    query.data === undefined && loading
      ? activityLabel(locale, "loading")
      : total === 0
        ? activityLabel(locale, "noResults")
        : activityLabel(locale, "showing", { ...shownRange(page, rows, total), total });

  let body;
  if (watchOnly) {
    body = (
      <div role="note" className="flex flex-col items-center gap-2 rounded-md border p-8 text-center">
        <EyeIcon aria-hidden="true" className="size-6 text-muted-foreground" />
        <p className="font-medium">{txText(locale, "txWatchOnlyMonitor")}</p>
        <p className="max-w-prose text-sm text-muted-foreground">{txText(locale, "txWatchOnlyHistory")}</p>
      </div>
    );
  } else if (loading) {
    body = (
      <div className="flex items-center justify-center gap-2 p-10 text-sm text-muted-foreground">
        <Spinner label={txText(locale, "txSyncingLedger")} />
        <span>{txText(locale, "txSyncingLedger")}</span>
      </div>
    );
  } else if (query.isError) {
    body = (
      <p role="alert" className="p-6 text-center text-sm text-destructive">
        {describeRuntimeError(query.error)}
      </p>
    );
  } else if (shown.length === 0) {
    body = (
      <div className="flex flex-col items-center gap-2 p-10 text-center">
        <p className="font-medium">{txText(locale, "txNoMatchingTransactions")}</p>
        <p className="text-sm text-muted-foreground">{txText(locale, "txAdjustActivityFilters")}</p>
        {canClear ? (
          <Button tone="outline" size="sm" onClick={() => changeFilter(() => ({ ...DEFAULT_FILTER }))}>
            {filterText(locale, "clearFilters")}
          </Button>
        ) : null}
      </div>
    );
  } else {
    body = (
      <div className="overflow-x-auto">
        <table className="w-full min-w-[760px] table-fixed border-collapse text-sm" data-activity-table>
          <colgroup>
            <col className="w-[32%]" />
            <col className="w-[18%]" />
            <col className="w-[24%]" />
            <col className="w-[26%]" />
          </colgroup>
          <thead>
            <tr className="border-b text-xs text-muted-foreground">
              <th scope="col" className="px-3 py-2 text-start font-medium">{txText(locale, "txEvent")}</th>
              <th scope="col" className="px-3 py-2 text-start font-medium">{txText(locale, "txStatus")}</th>
              <th scope="col" className="px-3 py-2 text-start font-medium">{txText(locale, "txDate")}</th>
              <th scope="col" className="px-3 py-2 text-end font-medium">{txText(locale, "txAmount")}</th>
            </tr>
          </thead>
          {shown.map((event) => (
            <ActivityRow
              key={event.id}
              event={event}
              fiat={fiat}
              expanded={expandedId === event.id}
              onToggle={() => setExpanded(expandedId === event.id ? null : { signature, id: event.id })}
            />
          ))}
        </table>
      </div>
    );
  }

  const pages = pageCount(total, rows);
  return (
    <section aria-labelledby="activity-log-title" data-activity-log className="flex flex-col gap-4 rounded-lg border bg-card p-4">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h1 id="activity-log-title" className="text-xl font-semibold">
            {txText(locale, "txActivityLog")}
          </h1>
          <p className="text-sm text-muted-foreground">{txText(locale, "txActivityDescription")}</p>
        </div>
        {watchOnly ? null : (
          <div className="flex items-center gap-2">
            <div className="relative">
              <SearchIcon aria-hidden="true" className="pointer-events-none absolute start-2.5 top-2.5 size-4 text-muted-foreground" />
              <Input
                type="search"
                aria-label={txText(locale, "txSearchEvents")}
                placeholder={txText(locale, "txSearchEvents")}
                value={filter.search}
                onChange={(event) => {
                  const search = event.target.value;
                  changeFilter((f) => ({ ...f, search }));
                }}
                className="w-64 ps-8"
              />
            </div>
            <Popover>
              <PopoverTrigger asChild>
                <Button tone="outline" data-filters-button>
                  <SlidersHorizontalIcon aria-hidden="true" />
                  {txText(locale, "txFilters")}
                  {chips.length > 0 ? (
                    <span data-filter-count className="rounded-full bg-primary px-1.5 text-xs text-primary-foreground">
                      {chips.length}
                    </span>
                  ) : null}
                </Button>
              </PopoverTrigger>
              <PopoverContent align="end" className="w-[36rem] max-w-[95vw] p-0" aria-label={txText(locale, "txFilters")}>
                <FilterPanel filter={filter} setFilter={changeFilter} />
              </PopoverContent>
            </Popover>
          </div>
        )}
      </header>

      {!watchOnly && chips.length > 0 ? (
        <ul aria-label={activityExtraText(locale, "activeFilters")} className="flex flex-wrap items-center gap-2" data-filter-chips>
          {chips.map((id) => {
            const text = chipText(locale, filter, id);
            return (
              <li key={id} data-chip={id} className="inline-flex items-center gap-1 rounded-full border bg-muted px-3 py-1 text-xs">
                <span>{text}</span>
                <button
                  type="button"
                  aria-label={`${filterText(locale, "removeFilter")}: ${text}`}
                  className="cursor-pointer rounded-full p-0.5 hover:bg-background"
                  onClick={() => changeFilter((f) => withoutCriterion(f, id))}
                >
                  <XIcon aria-hidden="true" className="size-3" />
                </button>
              </li>
            );
          })}
          <li>
            <Button tone="ghost" size="sm" onClick={() => changeFilter(() => ({ ...DEFAULT_FILTER }))}>
              {filterText(locale, "clearAll")}
            </Button>
          </li>
        </ul>
      ) : null}

      {watchOnly ? null : (
        <div className="flex flex-wrap items-center justify-between gap-2 text-sm">
          <p aria-live="polite" data-activity-counter className="text-muted-foreground">
            {counter}
          </p>
          <div className="flex items-center gap-2">
            <span id="activity-sort-label">{txText(locale, "txSort")}:</span>
            <Select
              value={sort}
              onValueChange={(value) => {
                setSort(value as ActivitySort);
                setPage(1);
              }}
            >
              <SelectTrigger aria-labelledby="activity-sort-label" className="w-44">
                <SelectValue />
              </SelectTrigger>
              <SelectContent>
                {SORTS.map((choice) => (
                  <SelectItem key={choice} value={choice}>
                    {txText(locale, SORT_KEYS[choice])}
                  </SelectItem>
                ))}
              </SelectContent>
            </Select>
          </div>
        </div>
      )}

      {body}

      {!watchOnly && total > 0 ? (
        <nav aria-label={activityExtraText(locale, "pagination")} className="flex flex-wrap items-center justify-end gap-3 text-sm">
          <span id="activity-rows-label">{txText(locale, "txRowsPerPage")}</span>
          <Select
            value={String(rows)}
            onValueChange={(value) => {
              setRows(Number(value) as RowsPerPage);
              setPage(1);
            }}
          >
            <SelectTrigger aria-labelledby="activity-rows-label" className="w-20">
              <SelectValue />
            </SelectTrigger>
            <SelectContent>
              {ROWS_PER_PAGE.map((choice) => (
                <SelectItem key={choice} value={String(choice)}>
                  {choice}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
          <Button
            tone="outline"
            size="icon"
            aria-label={activityExtraText(locale, "previousPage")}
            disabled={page <= 1}
            onClick={() => setPage((p) => Math.max(1, p - 1))}
          >
            <ChevronLeftIcon aria-hidden="true" className="rtl:rotate-180" />
          </Button>
          <span data-activity-page dir="ltr" className="technical-value">
            {page} / {pages}
          </span>
          <Button
            tone="outline"
            size="icon"
            aria-label={activityExtraText(locale, "nextPage")}
            disabled={page * rows >= total}
            onClick={() => setPage((p) => p + 1)}
          >
            <ChevronRightIcon aria-hidden="true" className="rtl:rotate-180" />
          </Button>
        </nav>
      ) : null}
    </section>
  );
}
