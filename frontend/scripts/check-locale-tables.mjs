#!/usr/bin/env node
// Checks every text table before the build: each locale's shared tables hold exactly the English
// key sets (a general table may hold fewer, "fa" and "zh-CN" settings hold `save` too), every
// positional feature list has one text per name, no text is empty and every text carries the
// placeholders ({name}, {{name}}) of its English text. Prints every problem and fails when there is
// one. Each locale's counted phrases hold exactly the plural categories of its language, and no
// text of a locale holds a word its glossary forbids or another locale's word for the unit (sats).
// One English text reads one way in each locale (an allow-list in the glossary module names the
// grammatical exceptions), each English locale keeps
// to its spelling, and the agreement in each language keeps to its locale's glossary and quotes the
// interface's own status and button words. Texts identical to English are listed for
// review (they may be right: names, codes, "OK").
//
//   node scripts/check-locale-tables.mjs [catalog module] [--list] [--quiet]
//
// The catalog module (default scripts/locale-catalog.ts) exports `localeCatalog()`. With --list
// the English key list of every table is printed as well; --quiet leaves out the review list.

import { resolve } from "node:path";
import { runnerImport } from "vite";

const frontend = resolve(import.meta.dirname, "..");
const args = process.argv.slice(2);
const list = args.includes("--list");
const quiet = args.includes("--quiet");
const catalogPath = resolve(process.cwd(), args.find((arg) => !arg.startsWith("--")) ?? resolve(frontend, "scripts/locale-catalog.ts"));

const options = { root: frontend, configFile: false, logLevel: "error" };
const { module: integrity } = await runnerImport(resolve(frontend, "src/i18n/integrity.ts"), options);
const { module: tables } = await runnerImport(resolve(frontend, "src/i18n/tables.ts"), options);
const { module: catalogModule } = await runnerImport(catalogPath, options);
const { module: glossary } = await runnerImport(resolve(frontend, "src/i18n/glossary.ts"), options);
const { module: catalogHelpers } = await runnerImport(resolve(frontend, "scripts/locale-catalog.ts"), options);
const catalog = await catalogModule.localeCatalog();

if (list) {
  for (const [table, keys] of Object.entries(tables.ENGLISH_KEYS)) console.log(`${table} (${keys.length}): ${keys.join(" ")}`);
  for (const feature of catalog.features) {
    const keys = feature.kind === "positional" ? feature.names : Object.keys(feature.locales["en-US"] ?? {});
    console.log(`${feature.label} (${keys.length}): ${keys.join(" ")}`);
  }
}

const problems = [
  ...(catalog.missing ?? []),
  ...catalog.locales.flatMap(([locale, localeTables]) => integrity.localeTableProblems(locale, localeTables)),
  ...catalog.features.flatMap((feature) => integrity.featureTableProblems(feature)),
  ...Object.entries(catalog.glossaries ?? {}).flatMap(([locale, terms]) => [
    ...glossary.glossaryConflicts(locale, terms),
    ...glossary.glossaryProblems(locale, terms, catalogHelpers.localeTexts(catalog, locale)),
  ]),
  ...catalog.locales.filter(([locale]) => locale !== "en-US").flatMap(([locale]) => catalogHelpers.wordingProblems(catalog, locale)),
  ...catalogHelpers.unitWordTableProblems(catalog),
  ...catalogHelpers.englishSpellingProblems(catalog),
  ...catalogHelpers.agreementTextProblems(catalog),
];

const identical = [
  ...catalog.locales.flatMap(([locale, localeTables]) => integrity.localeTableIdentical(locale, localeTables)),
  ...catalog.features.flatMap((feature) => integrity.featureTableIdentical(feature)),
];
if (!quiet && identical.length > 0) {
  const count = identical.reduce((total, entry) => total + entry.keys.length, 0);
  console.log(`Texts identical to English, for review (${count}):`);
  for (const { table, locale, keys } of identical) console.log(`  ${table} (${locale}): ${keys.join(" ")}`);
}

if (problems.length > 0) {
  console.error(`Text tables incomplete (${problems.length} problems):`);
  for (const problem of problems) console.error(`  ${problem}`);
  process.exit(1);
}
console.log(`Text tables complete: ${catalog.locales.length} locales, ${catalog.features.length} feature tables.`);
