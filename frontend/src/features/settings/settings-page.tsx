// The settings page: five tabs over the wallet's service preferences, the native auto-lock policy,
// the interface scale and the lock. The display-name field, the contacts tab and the authenticator
// panel come from their own features through the slots the application passes in. The page is
// created for one session identity; the application rebuilds it when that identity changes.

import { useQuery } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { walletPreferencesQueryOptions, type WalletPreferences, type WalletPreferencesUpdate } from "../../api/wallet-preferences";
import { walletSummaryQueryOptions } from "../../api/wallet-summary";
import { describeRuntimeError } from "../../api/api-runtime";
import { useSettingsText, isSupportedLocale, type Locale, type SettingsKey } from "../../i18n";
import { useToast } from "../../lib/toast-store";
import { Button } from "../../ui/button";
import { Checkbox } from "../../ui/checkbox";
import { Switch } from "../../ui/switch";
import { InterfaceScaleCard } from "./interface-scale-card";
import { LANGUAGE_OPTIONS } from "./language-options";
import { lockAndLeave } from "./lock-wallet";
import { NeverDialog } from "./never-dialog";
import { SETTINGS_TABS, SettingsTabList, firstControlId, panelId, tabId, type SettingsTab } from "./settings-tabs";
import { useAutoLockControl, AUTO_LOCK_POLICIES } from "./use-auto-lock-control";
import { usePreferencesSaveQueue } from "./use-preferences-save-queue";

export const SAVING_PREFERENCES = "Saving preferences…";
export const PREFERENCE_NOT_SAVED = "Preference not saved";
export const UNABLE_TO_SAVE = "Unable to save preferences.";
export const CURRENCIES = ["EUR", "USD", "JPY", "CNY", "CAD", "CHF", "AUD", "INR", "BRL", "NZD", "SGD", "KRW"] as const;

const NOTIFICATION_MEMBERS = [
  ["incomingTransactionNotifications", "incomingTransactions"],
  ["completedTransactionNotifications", "completedTransactions"],
  ["securityNotifications", "securityEvents"],
  ["updateNotifications", "productUpdates"],
  ["showTransactionAmounts", "showTransactionAmounts"],
] as const;

export interface DisplayNameSlotProps {
  walletId: string | null;
  label: string;
  fallback: string;
  /** The id the field carries, so the tab list can reach it. */
  id: string;
}

export interface SettingsPageProps {
  identity: string | null;
  navigate: (path: string) => void;
  displayNameField: (props: DisplayNameSlotProps) => ReactNode;
  contactsTab: (identity: string | null) => ReactNode;
  /** The contacts feature's own title for its tab. */
  contactsLabel: string;
  authenticatorPanel: ReactNode;
}

const selectClasses =
  "h-9 w-full rounded-md border border-input bg-background px-3 text-sm text-foreground disabled:cursor-not-allowed disabled:opacity-50";

export function SettingsPage({ identity, navigate, displayNameField, contactsTab, contactsLabel, authenticatorPanel }: SettingsPageProps) {
  const { t, locale, setAuthenticatedLocale } = useSettingsText();
  const { toast } = useToast();
  const [tab, setTab] = useState<SettingsTab>("profile");
  const summary = useQuery(walletSummaryQueryOptions(identity));
  const preferencesQuery = useQuery(walletPreferencesQueryOptions(identity));
  const record: WalletPreferences | undefined = identity === null ? undefined : preferencesQuery.data;
  const loaded = record !== undefined;
  const queue = usePreferencesSaveQueue(identity);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [lockError, setLockError] = useState<string | null>(null);
  const [currencyChoice, setCurrencyChoice] = useState<string | null>(null);
  const requestRef = useRef(0);
  const shownRef = useRef(true);

  useEffect(() => {
    shownRef.current = true;
    return () => {
      shownRef.current = false;
    };
  }, []);

  /** One save; a failure is shown when it belongs to the newest request and the page is still shown. */
  const save = useCallback(
    (patch: WalletPreferencesUpdate) => {
      const request = ++requestRef.current;
      setSaveError(null);
      return queue.save(patch).catch((error: unknown) => {
        if (request === requestRef.current && shownRef.current) {
          const message = error instanceof Error && error.message !== "" ? error.message : UNABLE_TO_SAVE;
          setSaveError(message);
          toast({ variant: "destructive", title: PREFERENCE_NOT_SAVED, description: message });
        }
        throw error;
      });
    },
    [queue, toast],
  );

  const fireSave = (patch: WalletPreferencesUpdate) => {
    if (!loaded) return;
    save(patch).catch(() => {});
  };

  const autoLock = useAutoLockControl({
    identity,
    record,
    save,
    refetchPreferences: () => void preferencesQuery.refetch(),
    onFailure: () => toast({ variant: "destructive", title: t("autoLockSaveError"), description: t("autoLockKept") }),
  });

  async function lock() {
    setLockError(null);
    try {
      await lockAndLeave(navigate);
    } catch (error) {
      if (shownRef.current) setLockError(describeRuntimeError(error));
    }
  }

  const labels: Record<SettingsTab, string> = {
    profile: t("profile"),
    appearance: t("appearance"),
    security: t("security"),
    notifications: t("notifications"),
    contacts: contactsLabel,
  };

  const currency = currencyChoice ?? record?.preferredFiat ?? "USD";
  const theme = record?.theme === "light" ? "light" : "dark";

  function panel(which: SettingsTab): ReactNode {
    switch (which) {
      case "profile":
        return (
          <div className="flex flex-col gap-4">
            <PanelHeading title={t("walletProfile")} description={t("walletProfileDescription")} />
            {displayNameField({
              walletId: identity,
              label: t("displayName"),
              fallback: summary.data?.walletName ?? t("desktopWallet"),
              id: firstControlId("profile"),
            })}
            <Field label={t("internalId")} htmlFor="settings-internal-id">
              <input
                id="settings-internal-id"
                readOnly
                dir="ltr"
                className={`${selectClasses} font-mono`}
                value={summary.data?.walletId ?? t("unlockDesktopWallet")}
              />
            </Field>
            <Field label={t("preferredCurrency")} htmlFor="settings-base-currency" hint={t("currencyHint")}>
              <select
                id="settings-base-currency"
                className={selectClasses}
                value={currency}
                disabled={queue.pending}
                onChange={(event) => {
                  setCurrencyChoice(event.target.value);
                  fireSave({ preferredFiat: event.target.value });
                }}
              >
                {CURRENCIES.map((code) => (
                  <option key={code} value={code}>
                    {code}
                  </option>
                ))}
              </select>
            </Field>
            <p className="text-xs text-muted-foreground">{t("identityReadOnly")}</p>
          </div>
        );
      case "appearance":
        return (
          <div className="flex flex-col gap-4">
            <PanelHeading title={t("appearance")} description={t("appearanceDescription")} />
            <Field label={t("theme")} htmlFor={firstControlId("appearance")} hint={t("themeSaved")}>
              <select
                id={firstControlId("appearance")}
                className={selectClasses}
                value={theme}
                disabled={!loaded}
                onChange={(event) => fireSave({ theme: event.target.value })}
              >
                <option value="dark">{t("dark")}</option>
                <option value="light">{t("light")}</option>
              </select>
            </Field>
            <Field label={t("language")} htmlFor="settings-language">
              <select
                id="settings-language"
                className={selectClasses}
                value={locale}
                onChange={(event) => {
                  const code = event.target.value;
                  if (!isSupportedLocale(code)) return;
                  setAuthenticatedLocale(code as Locale);
                  fireSave({ language: code });
                }}
              >
                {LANGUAGE_OPTIONS.map(([code, label]) => (
                  <option key={code} value={code} lang={code}>
                    {label}
                  </option>
                ))}
              </select>
            </Field>
            <InterfaceScaleCard />
          </div>
        );
      case "security":
        return (
          <div className="flex flex-col gap-4">
            <PanelHeading title={t("security")} description={t("securitySettingsDescription")} />
            <Field label={t("autoLockPolicy")} htmlFor={firstControlId("security")}>
              <select
                id={firstControlId("security")}
                className={selectClasses}
                value={autoLock.shown}
                disabled={autoLock.disabled || identity === null}
                onChange={(event) => autoLock.choose(event.target.value as (typeof AUTO_LOCK_POLICIES)[number])}
              >
                <option value="never">{t("never")}</option>
                <option value="15m">{t("minutes15")}</option>
                <option value="30m">{t("minutes30")}</option>
                <option value="1h">{t("hour1")}</option>
              </select>
            </Field>
            {autoLock.failed && (
              <p role="alert" className="text-sm text-destructive">
                {t("autoLockSaveError")}
              </p>
            )}
            {autoLock.dialogOpen && identity !== null && <NeverDialog identity={identity} onClose={autoLock.closeDialog} />}
            <section className="flex flex-col gap-2 rounded-lg border border-border p-4" aria-labelledby="settings-immediate-lock">
              <h3 id="settings-immediate-lock" className="font-semibold">
                {t("immediateLock")}
              </h3>
              <p className="text-sm text-muted-foreground">{t("immediateLockDescription")}</p>
              <div>
                <Button tone="secondary" onClick={() => void lock()}>
                  {t("lockNow")}
                </Button>
              </div>
            </section>
            {lockError !== null && (
              <p role="alert" className="text-sm text-destructive">
                {lockError}
              </p>
            )}
            {authenticatorPanel}
          </div>
        );
      case "notifications":
        return (
          <div className="flex flex-col gap-4">
            <PanelHeading title={t("notifications")} description={t("notificationsDescription")} />
            <div className="flex items-start justify-between gap-4 rounded-lg border border-border p-4">
              <div>
                <label htmlFor={firstControlId("notifications")} className="text-sm font-medium">
                  {t("inAppToasts")}
                </label>
                <p id="settings-in-app-description" className="text-sm text-muted-foreground">
                  {t("inAppToastsDescription")}
                </p>
              </div>
              <Switch
                id={firstControlId("notifications")}
                aria-describedby="settings-in-app-description"
                checked={record?.notificationsEnabled === true}
                disabled={queue.pending}
                onCheckedChange={(checked) => fireSave({ notificationsEnabled: checked })}
              />
            </div>
            {NOTIFICATION_MEMBERS.map(([member, key]) => {
              const checked = member === "showTransactionAmounts" ? record?.[member] === true : record?.[member] !== false;
              return (
                <div key={member} className="flex items-start gap-3">
                  <Checkbox
                    id={`settings-${member}`}
                    aria-describedby={`settings-${member}-description`}
                    checked={checked}
                    disabled={queue.pending}
                    onCheckedChange={(next) => fireSave({ [member]: next === true })}
                  />
                  <div>
                    <label htmlFor={`settings-${member}`} className="text-sm font-medium">
                      {t(key)}
                    </label>
                    <p id={`settings-${member}-description`} className="text-sm text-muted-foreground">
                      {t(`${key}Description` as SettingsKey)}
                    </p>
                  </div>
                </div>
              );
            })}
            <p className="text-xs text-muted-foreground">{t("notificationsLocalHint")}</p>
          </div>
        );
      case "contacts":
        return contactsTab(identity);
    }
  }

  return (
    <section data-screen="settings" aria-labelledby="settings-title" className="flex flex-col gap-6">
      <header className="flex flex-col gap-1">
        <h1 id="settings-title" className="text-2xl font-semibold">
          {t("preferences")}
        </h1>
        <p className="text-sm text-muted-foreground">{t("configure")}</p>
        {queue.pending && (
          <p role="status" data-testid="saving-preferences" className="text-sm text-muted-foreground">
            {SAVING_PREFERENCES}
          </p>
        )}
        {saveError !== null && (
          <p role="alert" className="text-sm text-destructive">
            {saveError}
          </p>
        )}
      </header>
      <div className="flex flex-col gap-6 md:flex-row">
        <SettingsTabList selected={tab} onSelect={setTab} label={t("settingsSections")} labels={labels} />
        <div className="flex min-w-0 flex-1 flex-col gap-6">
          {SETTINGS_TABS.map((which) => (
            <div
              key={which}
              role="tabpanel"
              id={panelId(which)}
              aria-labelledby={tabId(which)}
              hidden={which !== tab}
              className="rounded-lg border border-border p-5"
            >
              {which === tab && panel(which)}
            </div>
          ))}
          {tab === "profile" && (
            <section className="flex flex-col gap-2 rounded-lg border border-destructive/40 p-5" aria-labelledby="settings-danger-zone">
              <h2 id="settings-danger-zone" className="font-semibold">
                {t("dangerZone")}
              </h2>
              <p className="text-sm text-muted-foreground">{t("dangerZoneDescription")}</p>
              <div>
                <Button tone="danger" onClick={() => void lock()}>
                  {t("disconnectWallet")}
                </Button>
              </div>
              {lockError !== null && (
                <p role="alert" className="text-sm text-destructive">
                  {lockError}
                </p>
              )}
            </section>
          )}
        </div>
      </div>
    </section>
  );
}

function PanelHeading({ title, description }: { title: string; description: string }) {
  return (
    <div>
      <h2 className="text-lg font-semibold">{title}</h2>
      <p className="text-sm text-muted-foreground">{description}</p>
    </div>
  );
}

function Field({ label, htmlFor, hint, children }: { label: string; htmlFor: string; hint?: string; children: ReactNode }) {
  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor={htmlFor} className="text-sm font-medium">
        {label}
      </label>
      {children}
      {hint !== undefined && <p className="text-xs text-muted-foreground">{hint}</p>}
    </div>
  );
}
