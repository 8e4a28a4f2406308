// "Payments in progress": the wallet's submitted payments the service has not yet closed, checked
// at once and every 15 seconds while the panel is shown, with links back to each original.

import { ChevronDownIcon, HourglassIcon } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { Link } from "wouter";
import { fillPlaceholders, paymentProgressText, txText, useSettingsText } from "../../../i18n";
import { useWalletSessionIdentity } from "../../../session/use-wallet-session-identity";
import { Badge } from "../../../ui/badge";
import { Button } from "../../../ui/button";
import { Card, CardContent } from "../../../ui/card";
import { chunkedRow } from "../../../i18n/chunked-table";
import { localizedPaymentMessage } from "../pending/payment-message-texts";
import { btcWithUnit } from "../../../lib/btc-amount";
import { readHistory } from "../pending/payment-records";
import { reopenLink } from "../pending/payment-identity";
import { readForWallet } from "../pending/payment-service";
import { ACTIVE_WALLET_CHANGED } from "../pending/send-payment-context";
import { paymentStateLabel } from "./payment-state-label";
import { progressPanelTable } from "./panel-texts";
import { checkPayments, type ProgressRow } from "./payments-in-progress";
import { groupedInteger } from "../../../lib/figures";

export const PROGRESS_INTERVAL_MS = 15_000;
const PAGE_SIZE = 3;

export function PaymentsInProgressPanel() {
  const walletId = useWalletSessionIdentity();
  const { locale } = useSettingsText();
  const texts = chunkedRow(progressPanelTable, locale);
  const [rows, setRows] = useState<ProgressRow[]>([]);
  const [error, setError] = useState<string | null>(null);
  const [open, setOpen] = useState(false);
  const [page, setPage] = useState(0);
  const closed = useRef(new Set<string>());
  // One run at a time per wallet: a run still in flight for the previous wallet neither blocks the
  // new wallet's first run nor sets its rows when it ends.
  const running = useRef<string | null>(null);
  const shownWallet = useRef(walletId);
  shownWallet.current = walletId;

  const run = useCallback(async () => {
    if (walletId === null || running.current === walletId) return;
    running.current = walletId;
    const current = () => shownWallet.current === walletId;
    try {
      const history = readHistory(walletId);
      const found = await checkPayments(walletId, history, closed.current, (path) => readForWallet(walletId, path, ACTIVE_WALLET_CHANGED));
      if (!current()) return;
      setRows(found);
      setError(null);
    } catch (reason) {
      if (!current()) return;
      setError(reason instanceof Error && reason.message !== "" ? reason.message : "Payment status unavailable.");
    } finally {
      if (running.current === walletId) running.current = null;
    }
  }, [walletId]);

  useEffect(() => {
    closed.current = new Set();
    setRows([]);
    setError(null);
    setPage(0);
    if (walletId === null) return;
    void run();
    const timer = window.setInterval(() => void run(), PROGRESS_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [walletId, run]);

  if (rows.length === 0 && error === null) return null;
  const pages = Math.max(1, Math.ceil(rows.length / PAGE_SIZE));
  const current = Math.min(page, pages - 1);
  const shown = rows.slice(current * PAGE_SIZE, current * PAGE_SIZE + PAGE_SIZE);
  const label = (state: string) => {
    const l = paymentStateLabel(state);
    return l.table === "tx" ? txText(locale, l.key) : l.table === "progress" ? paymentProgressText(locale, l.key) : l.text;
  };
  const number = (n: number) => groupedInteger(n, locale);
  return (
    <Card data-testid="payments-in-progress">
      <button
        type="button"
        className="flex w-full items-center gap-3 p-4 text-start"
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <HourglassIcon aria-hidden="true" className="size-5 text-amber-500" />
        <span className="grid flex-1 gap-0.5">
          <span className="font-semibold">{texts.title}</span>
          <span className="text-sm text-muted-foreground">{error === null ? texts.subtitle : texts.subtitleError}</span>
        </span>
        <Badge tone="warning">{fillPlaceholders(texts.outstanding, { n: number(rows.length) })}</Badge>
        <ChevronDownIcon aria-hidden="true" className={`size-4 transition-transform ${open ? "rotate-180" : ""}`} />
      </button>
      {open && (
        <CardContent className="grid gap-3">
          {error !== null && (
            <p role="alert" dir="auto" className="text-sm text-destructive">
              {localizedPaymentMessage(locale, error)}
            </p>
          )}
          {shown.map((row) => (
            <div key={`${row.payment.kind}:${row.payment.operationId}`} className="grid gap-1 rounded-md border p-3 text-sm" data-testid="payment-in-progress-row">
              <div className="flex items-center justify-between gap-2">
                <span className="font-medium">{texts.originalPayment}</span>
                <Badge tone={row.state === "BROADCAST" || row.needsReview ? "warning" : "neutral"}>{label(row.state)}</Badge>
              </div>
              {(row.amountSats !== undefined || row.recipient !== undefined) && (
                <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1" data-testid="payment-in-progress-details">
                  {row.amountSats !== undefined && (
                    <>
                      <dt className="text-muted-foreground">{txText(locale, "txRecipientAmount")}</dt>
                      <dd className="font-mono" dir="ltr" data-testid="payment-in-progress-amount">
                        {btcWithUnit(BigInt(row.amountSats))}
                      </dd>
                    </>
                  )}
                  {row.recipient !== undefined && (
                    <>
                      <dt className="text-muted-foreground">{txText(locale, "txRecipient")}</dt>
                      <dd className="min-w-0">
                        <bdi dir="ltr" className="font-mono text-xs break-all" data-testid="payment-in-progress-recipient">
                          {row.recipient}
                        </bdi>
                      </dd>
                    </>
                  )}
                </dl>
              )}
              <span className="text-muted-foreground">{texts.paymentReference}</span>
              <bdi dir="ltr" className="font-mono text-xs">
                {row.payment.operationId}
              </bdi>
              {row.state === "BROADCAST" && <span className="text-muted-foreground">{texts.awaitingSettlement}</span>}
              <Link href={reopenLink(row.payment)} className="text-primary underline-offset-4 hover:underline">
                {row.needsReview ? texts.reviewAndContinue : texts.viewPayment}
              </Link>
            </div>
          ))}
          {rows.length > 0 && (
            <div className="flex flex-wrap items-center justify-between gap-2 text-sm">
              <span>
                {fillPlaceholders(texts.showing, {
                  a: number(current * PAGE_SIZE + 1),
                  b: number(Math.min(rows.length, current * PAGE_SIZE + PAGE_SIZE)),
                  n: number(rows.length),
                })}
              </span>
              <span className="flex items-center gap-2">
                <Button tone="outline" size="sm" disabled={current === 0} onClick={() => setPage(current - 1)} aria-label="‹">
                  ‹
                </Button>
                <span>{`${number(current + 1)} / ${number(pages)}`}</span>
                <Button tone="outline" size="sm" disabled={current >= pages - 1} onClick={() => setPage(current + 1)} aria-label="›">
                  ›
                </Button>
              </span>
            </div>
          )}
          <div className="flex flex-wrap items-center justify-between gap-2 border-t pt-3 text-sm text-muted-foreground">
            <span>{texts.footer}</span>
            <Button
              tone="outline"
              size="sm"
              onClick={() => {
                closed.current = new Set();
                void run();
              }}
            >
              {texts.refresh}
            </Button>
          </div>
        </CardContent>
      )}
    </Card>
  );
}
