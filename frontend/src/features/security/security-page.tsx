// The security page: a read-only view of what is and is not verified — the native boundary and
// lock state, the service session and its authenticator, and what this page cannot check.

import { ChevronDown, ShieldCheck } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { Link } from "wouter";
import { isNativeDesktop } from "../../native-bridge/desktop";
import { useSettingsText, type SettingsKey } from "../../i18n";
import { cn } from "../../ui/cn";
import { productSite } from "./product-site";
import { INITIAL_POSTURE, readSecurityPosture, type SecurityPosture } from "./security-posture";

const LINK = "text-sm font-medium text-foreground underline underline-offset-4 hover:text-primary";

export function SecurityPage() {
  const { t } = useSettingsText();
  const desktop = isNativeDesktop();
  const [posture, setPosture] = useState<SecurityPosture>(INITIAL_POSTURE);
  const [advancedOpen, setAdvancedOpen] = useState(false);

  useEffect(() => {
    if (!desktop) return;
    let shown = true;
    void readSecurityPosture().then((next) => shown && setPosture(next));
    return () => {
      shown = false;
    };
  }, [desktop]);

  const boundary = posture.status?.native_boundary === true;
  const totp = posture.totp;
  const site = productSite();
  const unverified = desktop ? t("notVerifiedHere") : t("nativeAppRequired");

  return (
    <section data-screen="security" aria-labelledby="security-title" className="flex flex-col gap-6">
      <header>
        <h1 id="security-title" className="text-2xl font-semibold">
          {t("securityPosture")}
        </h1>
        <p className="text-sm text-muted-foreground">{t("securityPostureDescription")}</p>
      </header>
      {posture.error !== null && (
        <p role="alert" className="rounded-md border border-destructive/50 bg-destructive/10 p-3 text-sm">
          {posture.error}
        </p>
      )}

      <Card title={t("twoFactorAuthentication")}>
        {totp !== null && totp.available ? (
          <div className="flex flex-wrap items-center justify-between gap-3">
            <p className="text-sm" data-testid="two-factor-state">
              {t(totp.enabled ? "enabled" : "notEnabled")}
            </p>
            {totp.enabled ? (
              <Link href="/settings" className={LINK}>
                {t("manageAuthenticator")}
              </Link>
            ) : (
              <Link href="/wallet-setup/authenticator" className={LINK}>
                {t("enableAuthenticator")}
              </Link>
            )}
          </div>
        ) : (
          <p className="text-sm text-muted-foreground" data-testid="two-factor-state">
            {t("authenticatorUnavailable")}
          </p>
        )}
      </Card>

      <Card
        title={boundary ? t("nativeBoundaryActive") : desktop ? t("checkingNativeBoundary") : t("browserPreview")}
        highlighted={boundary}
        icon={boundary ? <ShieldCheck aria-hidden="true" className="size-5 text-primary" /> : null}
      >
        <p className="text-sm text-muted-foreground">
          {boundary ? t("nativeBoundaryConfirmed") : desktop ? t("nativeBoundaryWaiting") : t("browserPreviewNoSigning")}
        </p>
        <dl className="mt-3 grid grid-cols-[auto_1fr] gap-x-6 gap-y-2 text-sm">
          <Row label={t("velmorantServer")} value={t(posture.server as SettingsKey)} testId="server-status" />
          <Row label={t("localStorage")} value={boundary ? "Argon2id + AES-256-GCM" : desktop ? t("notVerifiedHere") : t("noWalletKeys")} />
          <Row label={t("localDeviceProtection")} value={unverified} />
          <Row label={t("keyIsolation")} value={boundary ? t("nativeProcessMemory") : unverified} />
        </dl>
      </Card>

      <Card title={t("networkFingerprint")}>
        <ul className="flex flex-col gap-1 text-sm">
          <li>
            {t("networkClientId")}: {t("notVerifiedHere")}
          </li>
          <li>
            {t("networkLastSync")}: {t("notVerifiedHere")}
          </li>
          <li>
            {t("networkTlsCertificate")}: {t("notVerifiedHere")}
          </li>
        </ul>
        {site !== undefined && (
          <a href={site.href} target="_blank" rel="noopener noreferrer" referrerPolicy="no-referrer" className={`mt-2 inline-block ${LINK}`} dir="ltr">
            {site.hostname}
          </a>
        )}
      </Card>

      <div>
        <Link href="/wallet-setup" className={LINK}>
          {t("manageNativeVault")}
        </Link>
      </div>

      <section className="rounded-lg border border-border">
        <button
          type="button"
          id="advanced-security-trigger"
          aria-expanded={advancedOpen}
          aria-controls="advanced-security-panel"
          onClick={() => setAdvancedOpen((open) => !open)}
          className="flex w-full items-center justify-between gap-3 p-4 text-start"
        >
          <span className="flex flex-col">
            <span className="font-semibold">{t("advancedSecurity")}</span>
            <span className="text-sm text-muted-foreground">{t("advancedSecurityDescription")}</span>
          </span>
          <ChevronDown aria-hidden="true" className={cn("size-4 transition-transform", advancedOpen && "rotate-180")} />
        </button>
        <div
          id="advanced-security-panel"
          role="region"
          aria-labelledby="advanced-security-trigger"
          hidden={!advancedOpen}
          className="flex flex-col gap-2 border-t border-border p-4 text-sm"
        >
          <p>{t("nativeBoundaryDetails")}</p>
          <p>{t("failClosedDetails")}</p>
        </div>
      </section>

      <Card title={t("walletAccessProtection")}>
        <dl className="flex flex-col gap-3 text-sm">
          {(
            [
              ["automaticWalletLock", "automaticWalletLockDescription"],
              ["transactionAuthorisation", "transactionAuthorisationDescription"],
            ] as const
          ).map(([title, description]) => (
            <div key={title} className="flex flex-wrap items-start justify-between gap-x-6">
              <dt className="font-medium">{t(title)}</dt>
              <dd className="order-3 w-full text-muted-foreground">{t(description)}</dd>
              <dd className="text-muted-foreground">{t("notVerifiedHere")}</dd>
            </div>
          ))}
        </dl>
      </Card>
    </section>
  );
}

function Card({ title, highlighted = false, icon = null, children }: { title: string; highlighted?: boolean; icon?: ReactNode; children: ReactNode }) {
  return (
    <section className={cn("flex flex-col gap-2 rounded-lg border p-5", highlighted ? "border-primary/60 bg-primary/5" : "border-border")}>
      <h2 className="flex items-center gap-2 font-semibold">
        {icon}
        {title}
      </h2>
      {children}
    </section>
  );
}

function Row({ label, value, testId }: { label: string; value: string; testId?: string }) {
  return (
    <>
      <dt className="text-muted-foreground">{label}</dt>
      <dd data-testid={testId}>{value}</dd>
    </>
  );
}
