// One event of the activity log: its row (direction icon, title button, status, date, signed
// amount with its fiat value) and, when expanded, the detail row under it.

import { ActivityIcon, ArrowDownLeftIcon, ArrowUpRightIcon } from "lucide-react";
import type { ActivityItem } from "../../api/activity";
import { activityStatus, activityStatusLabel, eventTitle } from "../../api/activity-status";
import { useLocale, type Locale } from "../../i18n";
import { Badge, type BadgeTone } from "../../ui/badge";
import { cn } from "../../ui/cn";
import { EventIdPopover, DescriptionView } from "./activity-detail";
import { absoluteSats, signedAmountText } from "./amount-text";
import { dateFormat } from "./kept-formats";

const TONE_BADGE = { success: "success", danger: "danger", pending: "warning", neutral: "warning" } as const satisfies Record<
  string,
  BadgeTone
>;

const ROW_DATE: Intl.DateTimeFormatOptions = {
  year: "numeric",
  month: "short",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
  second: "2-digit",
};

function eventDate(locale: Locale, createdAt: unknown): string {
  if (typeof createdAt !== "string") return "";
  const time = Date.parse(createdAt);
  if (Number.isNaN(time)) return createdAt;
  return dateFormat(locale, ROW_DATE).format(time);
}

function DirectionIcon({ direction }: { direction: unknown }) {
  if (direction === "incoming") return <ArrowDownLeftIcon aria-hidden="true" className="size-4 shrink-0 text-emerald-700 dark:text-emerald-400" />;
  if (direction === "outgoing") return <ArrowUpRightIcon aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />;
  return <ActivityIcon aria-hidden="true" className="size-4 shrink-0 text-primary" />;
}

export interface ActivityRowProps {
  event: ActivityItem;
  expanded: boolean;
  onToggle: () => void;
  fiat: (sats: bigint) => string;
}

export function ActivityRow({ event, expanded, onToggle, fiat }: ActivityRowProps) {
  const { locale } = useLocale();
  const status = activityStatus(event);
  const amount = signedAmountText(event);
  const sats = absoluteSats(event);
  const detailId = `activity-detail-${event.id}`;
  return (
    <tbody data-event-id={event.id} className="border-b last:border-b-0">
      <tr className={cn("align-top", expanded && "bg-muted/40")}>
        <td className="px-3 py-2">
          <div className="flex items-center gap-2">
            <DirectionIcon direction={event.direction} />
            <button
              type="button"
              aria-expanded={expanded}
              aria-controls={expanded ? detailId : undefined}
              onClick={onToggle}
              className="cursor-pointer text-start font-medium hover:underline"
            >
              {eventTitle(locale, event)}
            </button>
          </div>
        </td>
        <td className="px-3 py-2">
          {/* The deeper green keeps white text legible in both themes. */}
          <Badge tone={TONE_BADGE[status.tone]} className={status.tone === "success" ? "bg-emerald-700" : undefined}>
            {activityStatusLabel(locale, event)}
          </Badge>
        </td>
        <td className="px-3 py-2 text-sm whitespace-nowrap text-muted-foreground">{eventDate(locale, event.createdAt)}</td>
        <td className="px-3 py-2 text-end">
          {amount === null ? (
            <span aria-hidden="true">—</span>
          ) : (
            <div className="flex flex-col items-end">
              <span
                dir="ltr"
                className={cn("technical-value font-mono text-sm", event.direction === "incoming" && "text-emerald-700 dark:text-emerald-400")}
              >
                {amount}
              </span>
              {sats !== null ? <span className="text-xs text-muted-foreground">{fiat(sats)}</span> : null}
            </div>
          )}
        </td>
      </tr>
      {expanded ? (
        <tr id={detailId} className="bg-muted/40">
          <td colSpan={4} className="px-3 pb-3">
            <div className="flex flex-col gap-3">
              <DescriptionView description={typeof event.description === "string" ? event.description : ""} />
              <div>
                <EventIdPopover id={event.id} />
              </div>
            </div>
          </td>
        </tr>
      ) : null}
    </tbody>
  );
}
