#!/usr/bin/env bash
# The front end's end-to-end tests against the real program: the release build of step 10 is a
# test build (automation compiled in) that embeds the front end built in step 05. The page boots
# in the window and drives the real security core through the commands, against the stand-in
# wallet service (started afresh for every test file, with its control switches). With 2 or more
# cores the files run in parallel lanes, each in a network namespace of its own (see
# frontend/e2e/run.sh); the step fails if a program it started is still running at its end.
set -euo pipefail
cd "$VELMORANT_ROOT"
VELMORANT_DESKTOP_BINARY=build/release/desktop/velmorant_desktop bash frontend/e2e/run.sh
