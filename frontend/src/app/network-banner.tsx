// One amber line above every wallet screen when the service's Bitcoin network is not the healthy,
// current mainnet. It only informs: the send screens gate sending themselves.

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { TriangleAlert } from "lucide-react";
import { getGetBitcoinOperationalStatusQueryOptions } from "../api/bitcoin-status";
import { isNativeDesktop } from "../native-bridge/desktop";
import { clientSigningAvailable } from "../features/send/bitcoin-capability";
import { useSettingsText } from "../i18n";
import { networkBannerLine, type StatusQueryState } from "./network-banner-decision";

/**
 * The last answer the banner had from each query client. A new service session clears the cache
 * (and a lock leaves the layout), but the service's network stays what it was: the banner draws
 * the last answer until the status is read again, so the page under it does not move down when the
 * same line comes back.
 */
const lastAnswers = new WeakMap<QueryClient, StatusQueryState>();

export function NetworkBanner() {
  const { t } = useSettingsText();
  const client = useQueryClient();
  const query = useQuery(getGetBitcoinOperationalStatusQueryOptions());
  const current: StatusQueryState =
    query.isPending ? { kind: "loading" } : query.isError ? { kind: "failed" } : { kind: "loaded", status: query.data };
  if (current.kind !== "loading") lastAnswers.set(client, current);
  const state = current.kind === "loading" ? (lastAnswers.get(client) ?? current) : current;
  const status = state.kind === "loaded" ? (state.status ?? undefined) : undefined;
  const line = networkBannerLine(state, clientSigningAvailable(status, isNativeDesktop()));
  if (line === null) return null;
  return (
    <div
      data-testid="network-banner"
      data-banner={line.key}
      className="flex items-center gap-2 border-b border-amber-500/40 bg-amber-500/10 px-4 py-2 text-sm text-amber-800 dark:text-amber-300"
    >
      <TriangleAlert aria-hidden="true" className="size-4 shrink-0" />
      <p>{t(line.key, line.parameters)}</p>
    </div>
  );
}
