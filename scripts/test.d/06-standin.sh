#!/usr/bin/env bash
# The stand-in wallet service (test and demo infrastructure): locked install, type check of its
# checked JavaScript, and its tests (body checks of every endpoint, TOTP, backup codes, grants).
set -euo pipefail
cd "$VELMORANT_ROOT/service-standin"
npm ci --prefer-offline --no-audit --no-fund
npm run typecheck
npm test
