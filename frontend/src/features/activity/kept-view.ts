// The activity log's filter, sort and rows per page, kept while the application runs so that they
// survive leaving and re-entering the page, and reset when another wallet signs in. The two small
// row counts are kept only for the wallet they were chosen for.

import { useCallback, useState } from "react";
import type { ActivitySort } from "../../api/activity";
import { DEFAULT_FILTER, DEFAULT_SORT, type ActivityFilter } from "./activity-filter";
import { DEFAULT_ROWS_PER_PAGE, type RowsPerPage } from "./paging";

export interface ActivityView {
  filter: ActivityFilter;
  sort: ActivitySort;
  rows: RowsPerPage;
}

interface Kept {
  identity: string | null;
  filter: ActivityFilter;
  sort: ActivitySort;
  rows: Exclude<RowsPerPage, 5 | 10>;
  small: { identity: string; rows: 5 | 10 } | null;
}

const fresh = (identity: string | null, small: Kept["small"]): Kept => ({
  identity,
  filter: { ...DEFAULT_FILTER },
  sort: DEFAULT_SORT,
  rows: DEFAULT_ROWS_PER_PAGE as Exclude<RowsPerPage, 5 | 10>,
  small,
});

let kept: Kept = fresh(null, null);

function keptFor(identity: string | null): Kept {
  if (kept.identity !== identity) kept = fresh(identity, kept.small);
  return kept;
}

function viewOf(state: Kept, identity: string | null): ActivityView {
  const small = identity !== null && state.small !== null && state.small.identity === identity ? state.small.rows : null;
  return { filter: state.filter, sort: state.sort, rows: small ?? state.rows };
}

/** Forgets everything kept (for tests). */
export function resetKeptActivityView(): void {
  kept = fresh(null, null);
}

/** The kept view of the identity's activity log and its setters. */
export function useKeptActivityView(identity: string | null) {
  const [view, setView] = useState<ActivityView>(() => viewOf(keptFor(identity), identity));
  const [viewIdentity, setViewIdentity] = useState(identity);
  let current = view;
  if (viewIdentity !== identity) {
    current = viewOf(keptFor(identity), identity);
    setViewIdentity(identity);
    setView(current);
  }

  const setFilter = useCallback(
    (change: ActivityFilter | ((previous: ActivityFilter) => ActivityFilter)) => {
      const state = keptFor(identity);
      state.filter = typeof change === "function" ? change(state.filter) : change;
      setView(viewOf(state, identity));
    },
    [identity],
  );
  const setSort = useCallback(
    (sort: ActivitySort) => {
      const state = keptFor(identity);
      state.sort = sort;
      setView(viewOf(state, identity));
    },
    [identity],
  );
  const setRows = useCallback(
    (rows: RowsPerPage) => {
      const state = keptFor(identity);
      if (rows === 5 || rows === 10) {
        // Without a session identity the small counts last only as long as the page.
        if (identity === null) {
          setView({ ...viewOf(state, identity), rows });
          return;
        }
        state.small = { identity, rows };
      } else {
        state.rows = rows;
        state.small = null;
      }
      setView(viewOf(state, identity));
    },
    [identity],
  );
  return { view: current, setFilter, setSort, setRows };
}
