// Every text table the build checks: the shared tables of all locales and the features' own
// tables. A feature with a translated table adds it to `featureTables`; a table whose
// translations travel in the locale chunks goes in `chunkedFeatureTables`.

import { activityExtraTable, activityFilterTable, analyticsTable } from "../src/features/activity/activity-texts";
import { contactsTextTables } from "../src/features/contacts/contacts-text";
import { approvalsPanelTable, progressPanelTable } from "../src/features/send/panels/panel-texts";
import { receiptTable } from "../src/features/send/screens/receipt-texts";
import { sendTable } from "../src/features/send/send-texts";
import { walletTextTable } from "../src/features/setup/wallet-texts";
import { autoLockDialogTable, interfaceScaleTable } from "../src/features/settings/settings-texts";
import { profileNameTable } from "../src/features/profile-name/profile-name-texts";
import { updateStatusTable, updateTable } from "../src/features/updates/update-texts";
import { activityLabelTable } from "../src/i18n/activity-labels";
import type { FeatureTextTable } from "../src/i18n/integrity";
import { DEFAULT_LOCALE, SUPPORTED_LOCALES, type Locale } from "../src/i18n/locales";
import { englishTables, type LocaleTables } from "../src/i18n/tables";
import { authenticatorManagementTable, authenticatorTable } from "../src/i18n/authenticator-text";
import type { ChunkedTable, LocaleFeatureTexts } from "../src/i18n/chunked-table";
import { passwordTable } from "../src/i18n/password-text";
import { setupTable } from "../src/i18n/setup-text";
import { passwordLockoutTable } from "../src/i18n/password-lockout-text";
import { phraseCheckTable } from "../src/features/setup/restore/phrase-texts";

export interface LocaleCatalog {
  locales: Array<[Locale, LocaleTables]>;
  features: FeatureTextTable[];
  /** Problems found while gathering the tables. */
  missing?: string[];
}

export const featureTables: FeatureTextTable[] = [
  { kind: "record", label: "contacts", locales: contactsTextTables },
];

export const chunkedFeatureTables: ChunkedTable<string>[] = [
  passwordTable,
  setupTable,
  authenticatorTable,
  authenticatorManagementTable,
  sendTable,
  activityLabelTable,
  activityFilterTable,
  analyticsTable,
  activityExtraTable,
  walletTextTable,
  autoLockDialogTable,
  interfaceScaleTable,
  profileNameTable,
  updateTable,
  updateStatusTable,
  receiptTable,
  progressPanelTable,
  approvalsPanelTable,
  passwordLockoutTable,
  phraseCheckTable,
];

// Each locale but English is a module of its own, named after the lower-case locale code.
const localeModules = import.meta.glob<{ tables: LocaleTables; features?: LocaleFeatureTexts }>("../src/i18n/locales/*.ts", {
  eager: true,
});

export async function localeCatalog(): Promise<LocaleCatalog> {
  const locales: Array<[Locale, LocaleTables]> = [[DEFAULT_LOCALE, englishTables]];
  const missing: string[] = [];
  const chunked = chunkedFeatureTables.map((table) => ({
    kind: "record" as const,
    label: table.label,
    locales: { "en-US": table.english, "en-CA": table.canadian } as Record<string, Readonly<Record<string, string>>>,
  }));
  for (const locale of SUPPORTED_LOCALES) {
    if (locale === DEFAULT_LOCALE) continue;
    const module = localeModules[`../src/i18n/locales/${locale.toLowerCase()}.ts`];
    if (module === undefined) {
      missing.push(`${locale}: no tables module`);
      continue;
    }
    locales.push([locale, module.tables]);
    if (locale === "en-CA") continue;
    chunkedFeatureTables.forEach((table, index) => {
      const texts = module.features?.[table.id];
      if (texts === undefined) missing.push(`${table.label} (${locale}): no texts`);
      else chunked[index]!.locales[locale] = texts;
    });
  }
  return { locales, features: [...featureTables, ...chunked], missing };
}
