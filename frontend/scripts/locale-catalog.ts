// Every text table the build checks: the shared tables of all locales and the features' own
// tables. A feature with a translated table adds it to `featureTables`; a table whose
// translations travel in the locale chunks goes in `chunkedFeatureTables`.

import { ACCESS_TEXTS } from "../src/api/access-texts";
import { holdTexts } from "../src/features/access/hold-texts";
import { idleLockTexts } from "../src/features/access/idle-lock-texts";
import { activityExtraTable, activityFilterTable, analyticsTable } from "../src/features/activity/activity-texts";
import { contactsTextTables } from "../src/features/contacts/contacts-text";
import { approvalsPanelTable, progressPanelTable } from "../src/features/send/panels/panel-texts";
import { receiptTable } from "../src/features/send/screens/receipt-texts";
import { sendTable } from "../src/features/send/send-texts";
import { fundsCheckTable } from "../src/features/send/funds-check-texts";
import { paymentMessageTable } from "../src/features/send/pending/payment-message-texts";
import { routeSplitTable } from "../src/features/send/route-split-text";
import { walletTextTable } from "../src/features/setup/wallet-texts";
import { autoLockDialogTable, interfaceScaleTable } from "../src/features/settings/settings-texts";
import { profileNameTable } from "../src/features/profile-name/profile-name-texts";
import { updateStatusTable, updateTable } from "../src/features/updates/update-texts";
import { activityLabelTable } from "../src/i18n/activity-labels";
import {
  divergentTranslations,
  spellingProblems,
  staleAllowedVariants,
  unitWordProblems,
  type AllowedVariants,
  type Glossary,
  type LocatedText,
} from "../src/i18n/glossary";
import { agreementProblems } from "../src/i18n/agreement-check";
import { englishSpelling } from "../src/i18n/english-spelling";
import { agreementResources } from "../src/features/terms/agreement-resources";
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
  /** Tables checked against the glossaries only (their own checks live with their features). */
  reviewed?: Array<{ label: string; locales: Readonly<Record<string, unknown>> }>;
  /** Each locale's glossary (src/i18n/locales/glossary/<code>.ts). */
  glossaries?: Partial<Record<Locale, Glossary>>;
  /** English texts each locale may word in more than one way, with the reason (in the glossary module). */
  allowedVariants?: Partial<Record<Locale, AllowedVariants>>;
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
  fundsCheckTable,
  paymentMessageTable,
  routeSplitTable,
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

const glossaryModules = import.meta.glob<{ glossary: Glossary; allowedVariants?: AllowedVariants }>("../src/i18n/locales/glossary/*.ts", {
  eager: true,
});

/** The glossary of each locale that has one. */
export function localeGlossaries(): Partial<Record<Locale, Glossary>> {
  const glossaries: Partial<Record<Locale, Glossary>> = {};
  for (const locale of SUPPORTED_LOCALES) {
    const module = glossaryModules[`../src/i18n/locales/glossary/${locale.toLowerCase()}.ts`];
    if (module !== undefined) glossaries[locale] = module.glossary;
  }
  return glossaries;
}

/** The allow-list of each locale whose glossary module has one. */
export function localeAllowedVariants(): Partial<Record<Locale, AllowedVariants>> {
  const allowed: Partial<Record<Locale, AllowedVariants>> = {};
  for (const locale of SUPPORTED_LOCALES) {
    const variants = glossaryModules[`../src/i18n/locales/glossary/${locale.toLowerCase()}.ts`]?.allowedVariants;
    if (variants !== undefined) allowed[locale] = variants;
  }
  return allowed;
}

/** Every text the catalog holds for one locale: its shared tables (plural forms included) and its entry of each feature table. */
export function localeTexts(catalog: LocaleCatalog, locale: Locale): LocatedText[] {
  const texts: LocatedText[] = [];
  const shared = catalog.locales.find(([code]) => code === locale)?.[1];
  const walk = (where: string, value: unknown) => {
    if (typeof value === "string") texts.push([where, value]);
    else if (value !== null && typeof value === "object") {
      for (const [key, inner] of Object.entries(value)) walk(`${where} ${key}`, inner);
    }
  };
  if (shared !== undefined) for (const [table, entries] of Object.entries(shared)) walk(table, entries);
  for (const feature of catalog.features) {
    const entries = feature.locales[locale];
    if (entries === undefined) continue;
    if (feature.kind === "positional") (entries as readonly string[]).forEach((text, index) => walk(`${feature.label} ${feature.names[index]}`, text));
    else walk(feature.label, entries);
  }
  for (const table of catalog.reviewed ?? []) {
    if (Object.hasOwn(table.locales, locale)) walk(table.label, table.locales[locale]);
  }
  return texts;
}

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
  const reviewed = [
    { label: "access", locales: ACCESS_TEXTS },
    { label: "security hold", locales: holdTexts },
    { label: "idle lock", locales: idleLockTexts },
  ];
  return { locales, features: [...featureTables, ...chunked], missing, reviewed, glossaries: localeGlossaries(), allowedVariants: localeAllowedVariants() };
}

/** Where one locale words one English text in two ways (its allow-list aside), and allow-list entries that name no such text. */
export function wordingProblems(catalog: LocaleCatalog, locale: Locale): string[] {
  const english = localeTexts(catalog, DEFAULT_LOCALE);
  const translated = localeTexts(catalog, locale);
  const allowed = catalog.allowedVariants?.[locale] ?? {};
  return [
    ...divergentTranslations(locale, english, translated, allowed),
    ...staleAllowedVariants(english, translated, allowed).map((text) => `one wording (${locale}): the allow-list names "${text}", which reads one way`),
  ];
}

/** Texts that name the unit with another locale's word than their own (each locale's word is its unit table's). */
export function unitWordTableProblems(catalog: LocaleCatalog): string[] {
  const units = catalog.locales.map(([, tables]) => tables.units.sats);
  return catalog.locales.flatMap(([locale, tables]) => unitWordProblems(locale, tables.units.sats, units, localeTexts(catalog, locale)));
}

/** Spellings an English locale does not use. */
export function englishSpellingProblems(catalog: LocaleCatalog): string[] {
  return (["en-US", "en-CA"] as const).flatMap((locale) => spellingProblems(locale, englishSpelling[locale], localeTexts(catalog, locale)));
}

/** Every agreement language against its locale's glossary and interface words. */
export function agreementTextProblems(catalog: LocaleCatalog): string[] {
  return agreementResources.languages.flatMap((language) => {
    const locale = SUPPORTED_LOCALES.find((code) => code === language.id);
    if (locale === undefined) return [`agreement (${language.id}): no interface locale of that name`];
    return agreementProblems(language, catalog.glossaries?.[locale], localeTexts(catalog, locale));
  });
}
