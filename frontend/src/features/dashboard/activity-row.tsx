// One event of the overview's recent activity: icon by direction, title, date and status, amount.

import { ArrowDownLeft, ArrowUpRight, Repeat } from "lucide-react";
import type { ActivityItem } from "../../api/activity";
import { useLocale } from "../../i18n";
import { activityStatus, activityStatusLabel, activityToneColour, eventTitle, type ActivityTone } from "../../api/activity-status";
import { cn } from "../../ui/cn";
import { eventAmountText } from "./amounts";
import { figureLocale } from "../../lib/figures";

const TONE_CLASS = {
  green: "text-green-600 dark:text-green-400",
  red: "text-red-600 dark:text-red-400",
  amber: "text-amber-600 dark:text-amber-400",
} as const;

const toneClass = (tone: ActivityTone) => TONE_CLASS[activityToneColour(tone)];

function dateText(createdAt: unknown, locale: string): string {
  if (typeof createdAt !== "string") return "";
  const time = Date.parse(createdAt);
  if (Number.isNaN(time)) return createdAt;
  return new Intl.DateTimeFormat(figureLocale(locale), { dateStyle: "medium", timeStyle: "short" }).format(time);
}

function DirectionIcon({ direction }: { direction: unknown }) {
  if (direction === "incoming") return <ArrowDownLeft aria-hidden="true" className="size-5 text-green-600 dark:text-green-400" />;
  if (direction === "outgoing") return <ArrowUpRight aria-hidden="true" className="size-5 text-muted-foreground" />;
  return <Repeat aria-hidden="true" className="size-5 text-primary" />;
}

export function ActivityRow({ event }: { event: ActivityItem }) {
  const { locale } = useLocale();
  const title = eventTitle(locale, event);
  const status = activityStatus(event);
  const amount = eventAmountText(event);
  return (
    <li data-testid="activity-row" data-event-id={event.id} className="flex items-center gap-4 px-4 py-3">
      <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-muted">
        <DirectionIcon direction={event.direction} />
      </span>
      <div className="min-w-0 flex-1">
        <p className="truncate font-medium">{title}</p>
        <p className="text-xs text-muted-foreground">
          {dateText(event.createdAt, locale)}
          {" · "}
          <span data-tone={status.tone} className={toneClass(status.tone)}>
            {activityStatusLabel(locale, event)}
          </span>
        </p>
      </div>
      {amount !== null ? (
        <bdi
          dir="ltr"
          data-testid="activity-amount"
          className={cn("technical-value shrink-0 font-mono text-sm", event.direction === "incoming" && "text-green-600 dark:text-green-400")}
        >
          {amount}
        </bdi>
      ) : null}
    </li>
  );
}
