// The analytics page: a link back to the activity log, then the view of the signed-in wallet
// (rebuilt from scratch when another wallet signs in).

import { ArrowLeftIcon } from "lucide-react";
import { Link } from "wouter";
import { useLocale } from "../../i18n";
import { useWalletSessionIdentity } from "../../session/use-wallet-session-identity";
import { buttonClasses } from "../../ui/button";
import { analyticsText } from "./activity-texts";
import { AnalyticsView } from "./analytics-view";

export const ACTIVITY_PATH = "/activity";

export function AnalyticsPage() {
  const { locale, t } = useLocale();
  const identity = useWalletSessionIdentity();
  return (
    <div data-screen="analytics" className="flex flex-col gap-4">
      <div>
        <Link href={ACTIVITY_PATH} className={buttonClasses("ghost", "sm")}>
          <ArrowLeftIcon aria-hidden="true" className="rtl:rotate-180" />
          {analyticsText(locale, "back")}
        </Link>
      </div>
      {identity === null ? (
        <p className="text-sm text-muted-foreground">{t("loading")}</p>
      ) : (
        <AnalyticsView key={identity} identity={identity} />
      )}
    </div>
  );
}
