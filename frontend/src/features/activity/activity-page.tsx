// The activity page: the link to analytics (with a session), the payments-in-progress panel the
// application places here, and the activity log of the signed-in wallet.

import type { ReactNode } from "react";
import { BarChart3Icon } from "lucide-react";
import { Link } from "wouter";
import { useLocale } from "../../i18n";
import { useWalletSessionIdentity } from "../../session/use-wallet-session-identity";
import { buttonClasses } from "../../ui/button";
import { ActivityLog } from "./activity-log";
import { analyticsText } from "./activity-texts";

export const ANALYTICS_PATH = "/activity/analytics";

export interface ActivityPageProps {
  /** The payments-in-progress panel, drawn between the analytics link and the log. */
  paymentsInProgress?: ReactNode;
}

export function ActivityPage({ paymentsInProgress }: ActivityPageProps) {
  const { locale } = useLocale();
  const identity = useWalletSessionIdentity();
  return (
    <div data-screen="activity" className="flex flex-col gap-4">
      {identity !== null ? (
        <div className="flex justify-end">
          <Link href={ANALYTICS_PATH} className={buttonClasses("outline", "sm")}>
            <BarChart3Icon aria-hidden="true" />
            {analyticsText(locale, "view")}
          </Link>
        </div>
      ) : null}
      {paymentsInProgress}
      <ActivityLog key={identity ?? "no-session"} identity={identity} />
    </div>
  );
}
