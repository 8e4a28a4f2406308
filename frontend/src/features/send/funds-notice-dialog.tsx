// The funds notice: why a payment cannot be covered, with the amounts known at the last check.
// Escape or "OK" dismisses it.

import { CircleAlert } from "lucide-react";
import { useLocale } from "../../i18n";
import { Button } from "../../ui/button";
import { Dialog, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../ui/dialog";
import { satsToBtcWithUnit } from "./amounts";
import type { FundsNoticeKind } from "./funds-notice-kind";
import { sendText } from "./send-texts";

export interface FundsNotice {
  kind: FundsNoticeKind;
  /** Sats text, or null when unknown. */
  requested: string | null;
  /** Sats text, "0" for kind "none", null until fetched. */
  available: string | null;
  fingerprint: string;
}

export function FundsNoticeDialog({ notice, onClose }: { notice: FundsNotice | undefined; onClose: () => void }) {
  const { locale } = useLocale();
  const text = (key: Parameters<typeof sendText>[1]) => sendText(locale, key);
  return (
    <Dialog open={notice !== undefined} onOpenChange={(open) => !open && onClose()}>
      {notice !== undefined && (
        <DialogContent data-testid="funds-notice">
          <DialogHeader>
            <CircleAlert aria-hidden="true" className="size-6 text-destructive" />
            <DialogTitle>{text("noticeTitle")}</DialogTitle>
            <DialogDescription>{text(notice.kind === "none" ? "noticeNoneDescription" : "noticeInsufficientDescription")}</DialogDescription>
          </DialogHeader>
          <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
            {notice.requested !== null && (
              <>
                <dt className="text-muted-foreground">{text("noticeRequested")}</dt>
                <dd dir="ltr" className="text-end font-mono">{satsToBtcWithUnit(BigInt(notice.requested))}</dd>
              </>
            )}
            <dt className="text-muted-foreground">{text("noticeAvailable")}</dt>
            <dd dir={notice.available === null ? undefined : "ltr"} className="text-end font-mono">
              {notice.available === null ? text("noticeAvailableUnknown") : satsToBtcWithUnit(BigInt(notice.available))}
            </dd>
          </dl>
          <p className="text-sm text-muted-foreground">{text("noticeAdvice")}</p>
          <DialogFooter>
            <Button autoFocus data-testid="funds-notice-ok" onClick={onClose}>
              {text("noticeOk")}
            </Button>
          </DialogFooter>
        </DialogContent>
      )}
    </Dialog>
  );
}
