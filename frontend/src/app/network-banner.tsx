// One amber line above every wallet screen when the service's Bitcoin network is not the healthy,
// current mainnet. It only informs: the send screens gate sending themselves.

import { useQuery } from "@tanstack/react-query";
import { TriangleAlert } from "lucide-react";
import { getGetBitcoinOperationalStatusQueryOptions } from "../api/bitcoin-status";
import { isNativeDesktop } from "../native-bridge/desktop";
import { clientSigningAvailable } from "../features/send/bitcoin-capability";
import { useSettingsText } from "../i18n";
import { networkBannerLine, type StatusQueryState } from "./network-banner-decision";

export function NetworkBanner() {
  const { t } = useSettingsText();
  const query = useQuery(getGetBitcoinOperationalStatusQueryOptions());
  const state: StatusQueryState =
    query.isPending ? { kind: "loading" } : query.isError ? { kind: "failed" } : { kind: "loaded", status: query.data };
  const line = networkBannerLine(state, clientSigningAvailable(query.data, isNativeDesktop()));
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
