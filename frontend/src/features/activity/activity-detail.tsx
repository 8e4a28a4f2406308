// An event's expanded detail: its description read as labelled values, transaction ids with a
// copy button, and the event id behind a small popover.

import { CheckIcon, CopyIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { txText, useLocale, type Locale, type TxTextKey } from "../../i18n";
import { activityLabel } from "../../i18n/activity-labels";
import { Button } from "../../ui/button";
import { Popover, PopoverContent, PopoverTrigger } from "../../ui/popover";
import { activityExtraText } from "./activity-texts";
import { parseDescription, type DescriptionLabel } from "./description";

const COPIED_MS = 2_000;
const ID_PREVIEW = 12;

const LABEL_KEYS: Readonly<Record<Exclude<DescriptionLabel, "confirmations" | "serviceFee">, TxTextKey>> = {
  recipient: "txRecipient",
  minerFee: "txMinerFeeLower",
  totalDebit: "txTotalDebit",
  networkFee: "txBitcoinNetworkFee",
};

function labelText(locale: Locale, label: DescriptionLabel): string {
  if (label === "confirmations") return activityLabel(locale, "confirmations");
  if (label === "serviceFee") return `Velmorant · ${txText(locale, "txServiceFeeLower")}`;
  return txText(locale, LABEL_KEYS[label]);
}

async function writeClipboard(text: string): Promise<boolean> {
  try {
    if (navigator.clipboard === undefined) return false;
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

function TransactionIdRow({ txid }: { txid: string }) {
  const { locale } = useLocale();
  const [state, setState] = useState<"idle" | "copied" | "refused">("idle");
  const label = txText(locale, "txTransactionId");
  return (
    <div className="flex flex-col gap-1">
      <div className="flex flex-wrap items-center gap-2">
        <span className="text-xs font-medium text-muted-foreground">{label}</span>
        <bdi dir="ltr" className="technical-value font-mono text-xs break-all select-all">
          {txid}
        </bdi>
        <Button
          tone="ghost"
          size="sm"
          aria-label={`${txText(locale, "txCopy")} ${label}`}
          onClick={async () => setState((await writeClipboard(txid)) ? "copied" : "refused")}
        >
          {state === "copied" ? <CheckIcon aria-hidden="true" /> : <CopyIcon aria-hidden="true" />}
          {state === "copied" ? txText(locale, "txCopied") : txText(locale, "txCopy")}
        </Button>
      </div>
      {state === "refused" ? (
        <p role="status" className="text-xs text-amber-600 dark:text-amber-400">
          {activityLabel(locale, "copyUnavailable")}
        </p>
      ) : null}
    </div>
  );
}

export function DescriptionView({ description }: { description: string }) {
  const { locale } = useLocale();
  const parsed = parseDescription(description);
  if (parsed.kind === "plain") return <p className="text-sm whitespace-pre-line text-muted-foreground">{parsed.text}</p>;
  return (
    <div className="flex flex-col gap-2 text-sm">
      {parsed.transactionIds.map((txid, index) => (
        <TransactionIdRow key={`${txid}-${index}`} txid={txid} />
      ))}
      {parsed.values.length > 0 ? (
        <dl className="flex flex-wrap gap-x-6 gap-y-2">
          {parsed.values.map((part, index) =>
            part.label === undefined ? (
              <div key={index}>
                <dd className="text-muted-foreground">{part.value}</dd>
              </div>
            ) : (
              <div key={index} className="flex gap-1">
                <dt className="font-medium">{labelText(locale, part.label)}:</dt>
                <dd className={part.label === "recipient" ? "technical-value font-mono break-all" : undefined} dir={part.label === "recipient" ? "ltr" : undefined}>
                  {part.value}
                </dd>
              </div>
            ),
          )}
        </dl>
      ) : null}
    </div>
  );
}

export function EventIdPopover({ id }: { id: string }) {
  const { locale } = useLocale();
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), COPIED_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button tone="outline" size="sm" className="font-mono" aria-label={`${activityExtraText(locale, "eventId")}: ${id}`}>
          {txText(locale, "txId")}: <bdi dir="ltr">{id.slice(0, ID_PREVIEW)}...</bdi>
        </Button>
      </PopoverTrigger>
      <PopoverContent align="start" className="flex w-96 max-w-[90vw] items-start gap-2" aria-label={activityExtraText(locale, "eventId")}>
        <code dir="ltr" data-event-id className="flex-1 font-mono text-xs break-all select-all">
          {id}
        </code>
        <Button
          tone="ghost"
          size="icon"
          aria-label={copied ? txText(locale, "txCopied") : txText(locale, "txCopy")}
          onClick={async () => setCopied(await writeClipboard(id))}
        >
          {copied ? <CheckIcon aria-hidden="true" /> : <CopyIcon aria-hidden="true" />}
        </Button>
      </PopoverContent>
    </Popover>
  );
}
