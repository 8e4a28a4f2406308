#!/usr/bin/env node
// @ts-check
// node service-standin/keys.mjs <file>
// Creates the stand-in's test key file (mode 0600) unless it exists, then prints the public
// halves as the desktop build's settings, one "NAME=hex" line each. Test and demo keys only.

import { ensureKeys, KEY_ROLES } from "./src/keys.mjs";

const file = process.argv[2];
if (file === undefined || file === "") {
  console.error("usage: node service-standin/keys.mjs <file>");
  process.exit(2);
}
const keys = ensureKeys(file);
for (const [role, setting] of Object.entries(KEY_ROLES)) {
  console.log(`${setting}=${keys[/** @type {keyof typeof KEY_ROLES} */ (role)].publicHex}`);
}
