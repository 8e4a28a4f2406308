// Every text table the build checks: the shared tables of all locales and the features' own
// tables. A feature with a translated table adds it to `featureTables`.

import {
  activityExtraTexts,
  activityFilterTexts,
  activityLabelTexts,
  analyticsTexts,
} from "../src/features/activity/activity-texts";
import { contactsTextTables } from "../src/features/contacts/contacts-text";
import { activityTitleTexts } from "../src/features/dashboard/activity-title-texts";
import { approvalsPanelTextTable, progressPanelTextTable } from "../src/features/send/panels/panel-texts";
import { receiptTextTable } from "../src/features/send/screens/receipt-texts";
import { sendTextTable } from "../src/features/send/send-texts";
import { walletTextTable } from "../src/features/setup/wallet-texts";
import { autoLockDialogTexts, interfaceScaleTexts } from "../src/features/settings/settings-texts";
import { profileNameTexts } from "../src/features/profile-name/profile-name-texts";
import type { FeatureTextTable } from "../src/i18n/integrity";
import { DEFAULT_LOCALE, SUPPORTED_LOCALES, type Locale } from "../src/i18n/locales";
import { englishTables, type LocaleTables } from "../src/i18n/tables";
import { authenticatorManagementTexts, authenticatorTexts } from "../src/i18n/authenticator-text";
import { passwordTexts } from "../src/i18n/password-text";

export interface LocaleCatalog {
  locales: Array<[Locale, LocaleTables]>;
  features: FeatureTextTable[];
  /** Problems found while gathering the tables. */
  missing?: string[];
}

export const featureTables: FeatureTextTable[] = [
  { kind: "record", label: "password checklist", locales: passwordTexts },
  { kind: "record", label: "authenticator", locales: authenticatorTexts },
  { kind: "record", label: "authenticator management", locales: authenticatorManagementTexts },
  { kind: "record", label: "send", locales: sendTextTable },
  { kind: "record", label: "contacts", locales: contactsTextTables },
  { kind: "record", label: "receipt", locales: receiptTextTable },
  { kind: "record", label: "payments in progress", locales: progressPanelTextTable },
  { kind: "record", label: "recent approvals", locales: approvalsPanelTextTable },
  { kind: "record", label: "wallets", locales: walletTextTable },
  { kind: "record", label: "activity titles", locales: activityTitleTexts },
  { kind: "record", label: "activity labels", locales: activityLabelTexts },
  { kind: "record", label: "activity filters", locales: activityFilterTexts },
  { kind: "record", label: "activity analytics", locales: analyticsTexts },
  { kind: "record", label: "activity controls", locales: activityExtraTexts },
  { kind: "record", label: "auto-lock dialog", locales: autoLockDialogTexts },
  { kind: "record", label: "interface scale", locales: interfaceScaleTexts },
  { kind: "record", label: "profile name", locales: profileNameTexts },
];

// Each locale but English is a module of its own, named after the lower-case locale code.
const localeModules = import.meta.glob<{ tables: LocaleTables }>("../src/i18n/locales/*.ts", { eager: true });

export async function localeCatalog(): Promise<LocaleCatalog> {
  const locales: Array<[Locale, LocaleTables]> = [[DEFAULT_LOCALE, englishTables]];
  const missing: string[] = [];
  for (const locale of SUPPORTED_LOCALES) {
    if (locale === DEFAULT_LOCALE) continue;
    const tables = localeModules[`../src/i18n/locales/${locale.toLowerCase()}.ts`]?.tables;
    if (tables === undefined) missing.push(`${locale}: no tables module`);
    else locales.push([locale, tables]);
  }
  return { locales, features: featureTables, missing };
}
