#!/usr/bin/env bash
# Builds the front end into frontend/dist/public (what the desktop program embeds), installing the
# locked npm packages first when they are missing or older than package-lock.json.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund
fi
npm run build
