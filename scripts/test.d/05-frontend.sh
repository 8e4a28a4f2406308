#!/usr/bin/env bash
# Front end: locked install, type check, unit tests, the build that the desktop program embeds
# (its text tables checked first), the size report with its budgets, and the built page booting
# in WebKitGTK under the window's content security policy.
set -euo pipefail
cd "$VELMORANT_ROOT/frontend"
npm ci --prefer-offline --no-audit --no-fund
npm run typecheck
npm test
# Built against the stand-in wallet service on the loopback port the window admits.
VITE_VELMORANT_API_ORIGIN=http://127.0.0.1:8787 npm run build
npm run size
# Only the smoke file: the other window files need the desktop program and the stand-in, and fail
# without them (step 55 runs them).
VELMORANT_E2E_SMOKE=1 xvfb-run -a npm run e2e -- e2e/driver-smoke.e2e.test.ts
