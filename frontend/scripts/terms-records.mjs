#!/usr/bin/env node
// Builds the agreement resources the terms gate verifies (src/features/terms/agreement-resources.json)
// from the sources in terms/: languages.json (version, language order, names, source files, review
// status), each language's text file and its labels file "<id>.labels.json". Every hash is
// recomputed from the bytes on disk, so a text and its record cannot drift apart.
//
//   node scripts/terms-records.mjs           write the resources
//   node scripts/terms-records.mjs --check   fail when the committed resources differ from the sources
//
// A language whose text or labels file is not there yet is left out (and named); the gate treats
// a set of fewer than 14 records as incomplete.

import { createHash } from "node:crypto";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const frontend = resolve(import.meta.dirname, "..");
export const TERMS_SOURCE_DIR = join(frontend, "terms");
export const TERMS_RESOURCES_FILE = join(frontend, "src/features/terms/agreement-resources.json");
export const APPROVED = "OWNER_APPROVED";
export const LANGUAGE_COUNT = 14;
const LABEL_KEYS = ["title", "accept", "decline", "readToEnd", "languageLabel", "ageClause"];

export const sha256Hex = (bytes) => createHash("sha256").update(bytes).digest("hex");

/** UTF-8 text of a source file; refuses a byte-order mark, carriage returns and invalid UTF-8. */
function readSource(path) {
  const bytes = readFileSync(path);
  const text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(bytes);
  if (text.startsWith("\uFEFF")) throw new Error(`${path}: starts with a byte-order mark`);
  if (text.includes("\r")) throw new Error(`${path}: holds carriage returns`);
  if (text.trim() === "") throw new Error(`${path}: is empty`);
  return { bytes, text };
}

function readLabels(path) {
  const { bytes, text } = readSource(path);
  const labels = JSON.parse(text);
  const keys = Object.keys(labels);
  if (keys.length !== LABEL_KEYS.length || !LABEL_KEYS.every((key) => typeof labels[key] === "string" && labels[key].trim() !== "")) {
    throw new Error(`${path}: needs exactly the non-empty texts ${LABEL_KEYS.join(", ")}`);
  }
  return { bytes, labels };
}

/** The resources built from a source directory, and the languages left out for want of files. */
export function buildAgreementResources(sourceDir = TERMS_SOURCE_DIR) {
  const manifest = JSON.parse(readFileSync(join(sourceDir, "languages.json"), "utf8"));
  const canonical = manifest.languages[0];
  if (canonical?.id !== "en-US") throw new Error("the first language must be en-US, the canonical text");
  const seen = new Set();
  const languages = [];
  const missing = [];
  for (const entry of manifest.languages) {
    if (seen.has(entry.id)) throw new Error(`language ${entry.id} is listed twice`);
    seen.add(entry.id);
    const textPath = join(sourceDir, entry.file);
    const labelsPath = join(sourceDir, `${entry.id}.labels.json`);
    if (!existsSync(textPath) || !existsSync(labelsPath)) {
      missing.push(entry.id);
      continue;
    }
    const { bytes, text } = readSource(textPath);
    const { bytes: labelBytes, labels } = readLabels(labelsPath);
    languages.push({
      id: entry.id,
      name: entry.name,
      file: entry.file,
      sha256: sha256Hex(bytes),
      labelsSha256: sha256Hex(labelBytes),
      // No installer carries these texts here: the hash of the empty text.
      nsisSha256: sha256Hex(Buffer.alloc(0)),
      reviewStatus: entry.reviewStatus,
      termsVersion: manifest.version,
      ageClause: labels.ageClause,
      text,
      accept: labels.accept,
      decline: labels.decline,
      title: labels.title,
      readToEnd: labels.readToEnd,
      languageLabel: labels.languageLabel,
    });
  }
  const complete = languages.length === LANGUAGE_COUNT && manifest.languages.length === LANGUAGE_COUNT;
  const resources = {
    version: manifest.version,
    status: complete && languages.every((record) => record.reviewStatus === APPROVED) ? APPROVED : "INCOMPLETE",
    sourceCanonicalSha256: sha256Hex(readSource(join(sourceDir, canonical.file)).bytes),
    languages,
  };
  return { resources, missing };
}

export const serializeResources = (resources) => `${JSON.stringify(resources, null, 2)}\n`;

if (process.argv[1] !== undefined && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const { resources, missing } = buildAgreementResources();
  const wanted = serializeResources(resources);
  if (missing.length > 0) console.log(`no text or labels yet for: ${missing.join(", ")}`);
  if (process.argv.includes("--check")) {
    const committed = existsSync(TERMS_RESOURCES_FILE) ? readFileSync(TERMS_RESOURCES_FILE, "utf8") : "";
    if (committed !== wanted) {
      console.error("agreement-resources.json does not match terms/: run node scripts/terms-records.mjs");
      process.exit(1);
    }
    console.log(`agreement resources match their ${resources.languages.length} sources`);
  } else {
    writeFileSync(TERMS_RESOURCES_FILE, wanted);
    console.log(`wrote ${resources.languages.length} language records (status ${resources.status})`);
  }
}
