#!/usr/bin/env bash
# The front end's end-to-end tests against the real program: the release build of step 10 is a
# test build (automation compiled in) that embeds the front end built in step 05. The page boots
# in the window and drives the real security core through the commands: status, wallet
# creation, the lock event, unlock and a refused unlock; and, against the stand-in wallet service
# that run.sh starts with its control switches (and stops), the service session: sign-in with the
# wallet's signatures, the authenticator, a security hold and a restore under a service grant.
set -euo pipefail
cd "$VELMORANT_ROOT"
cmake --build build/release -j "$JOBS" --target velmorant_desktop
VELMORANT_DESKTOP_BINARY=build/release/desktop/velmorant_desktop bash frontend/e2e/run.sh
