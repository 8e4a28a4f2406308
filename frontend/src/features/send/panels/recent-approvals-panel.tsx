// "Recent Bitcoin approvals" under the send form: the wallet's client-signed approvals, read at
// once and every 5 seconds, five to a page, each opening into its details.

import { MinusIcon, PlusIcon } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { isTxTextKey, pluralText, satsUnit, txText, useSettingsText } from "../../../i18n";
import { useSingleFlightInterval } from "../../../lib/use-single-flight-interval";
import { Badge, type BadgeTone } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { Card, CardContent, CardDescription, CardHeader } from "../../../ui/card";
import { chunkedRow } from "../../../i18n/chunked-table";
import { readJsonForWallet } from "../pending/monitors/wallet-read";
import { localizedPaymentMessage } from "../pending/payment-message-texts";
import { DetailList } from "../screens/detail-list";
import { approvalsPanelTable } from "./panel-texts";
import { readRecentApprovals, type ApprovalEntry } from "./recent-approvals";
import { groupedInteger } from "../../../lib/figures";

export const APPROVALS_INTERVAL_MS = 5_000;
const PAGE_SIZE = 5;

const TONES: Readonly<Record<string, BadgeTone>> = { completed: "success", broadcast: "primary", pending: "warning" };

const OTHER_WALLET = "The active wallet changed.";

/** `walletId`: the session's service wallet; `enabled`: client signing is available. */
export function RecentApprovalsPanel({ walletId, enabled = true }: { walletId: string | null; enabled?: boolean }) {
  const { locale } = useSettingsText();
  const texts = chunkedRow(approvalsPanelTable, locale);
  const [entries, setEntries] = useState<ApprovalEntry[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [page, setPage] = useState(0);
  const [openId, setOpenId] = useState<string | null>(null);
  const [copied, setCopied] = useState<string | null>(null);

  const run = useCallback(
    async (isCurrent: () => boolean) => {
      if (walletId === null) return;
      const read = (path: string) => readJsonForWallet(walletId, path, OTHER_WALLET);
      try {
        const found = await readRecentApprovals(
          () => read("/api/bitcoin/noncustodial/approvals"),
          async (id) => {
            const detail = await read(`/api/bitcoin/noncustodial/approvals/${encodeURIComponent(id)}`);
            if (detail === null || typeof detail !== "object" || Array.isArray(detail)) throw new Error("unexpected reply");
            return detail as Record<string, unknown>;
          },
        );
        if (!isCurrent()) return;
        setEntries(found);
        setError(null);
      } catch (reason) {
        if (!isCurrent()) return;
        setError(reason instanceof Error && reason.message !== "" ? reason.message : txText(locale, "txApprovalsUnavailable"));
      }
    },
    [walletId, locale],
  );

  useEffect(() => {
    setEntries([]);
    setError(null);
    setPage(0);
  }, [walletId, enabled]);
  useSingleFlightInterval(run, APPROVALS_INTERVAL_MS, enabled && walletId !== null, walletId ?? "");

  const number = (n: number) => groupedInteger(n, locale);
  const pages = Math.max(1, Math.ceil(entries.length / PAGE_SIZE));
  const current = Math.min(page, pages - 1);
  const shown = entries.slice(current * PAGE_SIZE, current * PAGE_SIZE + PAGE_SIZE);
  const when = (value: unknown) => {
    const ms = typeof value === "string" ? Date.parse(value) : Number.NaN;
    return Number.isNaN(ms) ? "—" : new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }).format(ms);
  };
  const sats = (value: unknown) => (typeof value === "string" && /^[0-9]+$/.test(value) ? `${number(Number(value))} ${satsUnit(locale)}` : "—");
  const text = (value: unknown) => (typeof value === "string" && value !== "" ? value : "—");
  const badge = (entry: ApprovalEntry) => {
    if (entry.state === "REJECTED") return txText(locale, "txApprovalStateRejected");
    const key = `txStatus${entry.status.charAt(0).toUpperCase()}${entry.status.slice(1)}`;
    return isTxTextKey(key) ? txText(locale, key) : entry.status;
  };
  const copy = (txid: string) => {
    navigator.clipboard.writeText(txid).then(
      () => {
        setCopied(texts.copied);
        window.setTimeout(() => setCopied(null), 2_000);
      },
      () => setCopied(texts.copyFailed),
    );
  };
  return (
    <Card data-testid="recent-approvals" className="mt-6">
      <CardHeader>
        {/* the screen's second level: a heading of its own beside the count, not inside a third-level title */}
        <div className="flex items-center gap-2">
          <h2 className="text-base leading-none font-semibold">{texts.title}</h2>
          <Badge tone="neutral">{pluralText(locale, "records", entries.length, number(entries.length))}</Badge>
        </div>
        <CardDescription>{txText(locale, "txApprovalsDescription")}</CardDescription>
      </CardHeader>
      <CardContent className="grid gap-2">
        {error !== null ? (
          <p role="alert" dir="auto" className="text-sm text-destructive">
            {localizedPaymentMessage(locale, error)}
          </p>
        ) : entries.length === 0 ? (
          <p className="text-sm text-muted-foreground">{texts.empty}</p>
        ) : null}
        {shown.map((entry, index) => {
          const open = openId === entry.approvalId;
          const txid = typeof entry.txid === "string" ? entry.txid : null;
          return (
            <div key={`${current * PAGE_SIZE + index}:${entry.approvalId}`} className="rounded-md border">
              <button type="button" className="flex w-full items-center gap-3 p-3 text-start text-sm" aria-expanded={open} onClick={() => setOpenId(open ? null : entry.approvalId)}>
                <span className="grid flex-1 gap-0.5">
                  <span>{when(entry.createdAt)}</span>
                  <span className="text-muted-foreground">{typeof entry.network === "string" ? entry.network : ""}</span>
                </span>
                <span className="grid text-end">
                  <span className="font-medium tabular-nums">{sats(entry.recipientAmountSats)}</span>
                  <span className="text-xs text-muted-foreground">{texts.recipientAmount}</span>
                </span>
                <Badge tone={Object.hasOwn(TONES, entry.status) ? TONES[entry.status] : "danger"} className="max-w-40 truncate">
                  <span className="truncate">{badge(entry)}</span>
                </Badge>
                <span className="inline-flex items-center gap-1 text-xs">
                  {open ? <MinusIcon aria-hidden="true" className="size-3" /> : <PlusIcon aria-hidden="true" className="size-3" />}
                  {open ? texts.hideDetails : texts.details}
                </span>
              </button>
              {open && (
                <div className="grid gap-2 border-t p-3">
                  <DetailList
                    rows={[
                      { label: texts.approvalId, value: <bdi dir="ltr" className="font-mono text-xs break-all">{entry.approvalId}</bdi> },
                      { label: texts.recipient, value: <bdi dir="ltr" className="font-mono text-xs break-all">{text(entry.recipient)}</bdi> },
                      { label: texts.recipientAmount, value: sats(entry.recipientAmountSats) },
                      { label: texts.totalDebit, value: sats(entry.totalDebitSats) },
                      { label: texts.serviceFee, value: sats(entry.serviceFeeSats) },
                      { label: texts.networkFee, value: sats(entry.minerFeeSats) },
                      { label: texts.change, value: sats(entry.changeSats) },
                      { label: texts.network, value: text(entry.network) },
                      {
                        label: texts.transactionId,
                        value:
                          txid === null ? (
                            "—"
                          ) : (
                            <span className="inline-flex items-center gap-2">
                              <bdi dir="ltr" className="font-mono text-xs break-all">{txid}</bdi>
                              <Button tone="ghost" size="sm" onClick={() => copy(txid)}>
                                {copied ?? texts.copyTransactionId}
                              </Button>
                            </span>
                          ),
                      },
                      { label: texts.created, value: when(entry.createdAt) },
                      { label: texts.updated, value: when(entry.updatedAt) },
                      { label: texts.expires, value: when(entry.expiresAt) },
                    ]}
                  />
                  {entry.state === "ISSUED" && <p className="text-sm text-muted-foreground">{txText(locale, "txUnsignedApproval")}</p>}
                  {entry.state === "CONFLICTED" && <p className="text-sm text-destructive">{txText(locale, "txConflictedApproval")}</p>}
                </div>
              )}
            </div>
          );
        })}
        {entries.length > 0 && (
          <div className="flex flex-wrap items-center justify-between gap-2 text-sm">
            <span>{`${number(current * PAGE_SIZE + 1)}–${number(Math.min(entries.length, current * PAGE_SIZE + PAGE_SIZE))} / ${number(entries.length)}`}</span>
            <span className="flex items-center gap-2">
              <Button tone="outline" size="sm" disabled={current === 0} onClick={() => { setOpenId(null); setPage(current - 1); }}>
                {texts.previous}
              </Button>
              <span>{`${number(current + 1)} / ${number(pages)}`}</span>
              <Button tone="outline" size="sm" disabled={current >= pages - 1} onClick={() => { setOpenId(null); setPage(current + 1); }}>
                {texts.next}
              </Button>
            </span>
          </div>
        )}
      </CardContent>
    </Card>
  );
}
