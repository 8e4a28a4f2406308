#!/usr/bin/env bash
# Builds the front end, installing the locked npm packages first when they are missing or older
# than package-lock.json.
#   bash frontend/build.sh              # into frontend/dist/public
#   bash frontend/build.sh --out DIR    # into DIR (the desktop build's own copy)
# The wallet service's API origin comes from VITE_VELMORANT_API_ORIGIN; the desktop build sets it
# from its one setting VELMORANT_API_ORIGIN (desktop/CMakeLists.txt), which also feeds the
# content security policy.
set -euo pipefail
out=""
while (($#)); do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    *) echo "usage: build.sh [--out DIR]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")"
# From npm's cache first; with no network and no cached copy it stops within seconds and says so.
source ../scripts/lib/npm-ci.sh
npm_ci_locked . "the front end" ""
if [ -n "$out" ]; then
  # The desktop build's steps of `npm run build`, quietly: the table check without its review
  # list of texts identical to English (`npm run check-tables` shows it), then Vite's warnings only.
  mkdir -p "$out"
  node scripts/check-locale-tables.mjs --quiet
  node_modules/.bin/vite build --logLevel warn --outDir "$(cd "$out" && pwd)" --emptyOutDir
else
  npm run build
fi
