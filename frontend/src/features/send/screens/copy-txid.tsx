// A transaction id shortened in the middle, with a button that copies the whole id.

import { CopyIcon } from "lucide-react";
import { toast } from "../../../lib/toast-store";
import { Button } from "../../../ui/button";

export function shortTxid(txid: string): string {
  return txid.length <= 20 ? txid : `${txid.slice(0, 10)}…${txid.slice(-10)}`;
}

export function CopyTxid({ txid, copyLabel, copiedText }: { txid: string; copyLabel: string; copiedText: string }) {
  const copy = () => {
    navigator.clipboard.writeText(txid).then(
      () => toast({ title: copiedText }),
      () => {},
    );
  };
  return (
    <span className="inline-flex items-center gap-2">
      <bdi dir="ltr" className="font-mono text-xs" title={txid} data-testid="receipt-txid">
        {shortTxid(txid)}
      </bdi>
      <Button tone="ghost" size="sm" onClick={copy} aria-label={copyLabel}>
        <CopyIcon aria-hidden="true" className="size-4" />
        {copyLabel}
      </Button>
    </span>
  );
}
