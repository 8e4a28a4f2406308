# Installs a folder's locked npm packages (npm ci) when they are missing or older than its lock
# file. Sourced, not run (scripts/run.sh, frontend/build.sh).
#
# npm_ci_locked DIR WHAT LOG
#   DIR   the folder holding package.json and package-lock.json
#   WHAT  how the messages name it ("the front end")
#   LOG   where npm's own messages go (appended); empty: standard error
# From npm's cache alone first, so a machine that installed these packages once needs no network
# and no wait; then from the registry with short retries, so that with no network (and a cache
# that lacks a package) it stops within seconds and says so instead of retrying for minutes.
# Returns 1 after saying why when neither could serve.
npm_ci_locked() {
  local dir="$1" what="$2" log="${3:-}"
  if [ -f "$dir/node_modules/.package-lock.json" ] &&
     [ ! "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    return 0
  fi
  local to="${log:-/dev/stderr}" said
  local where=""
  [ -z "$log" ] || where=" (npm's messages: $log)"
  echo "Installing the packages of $what$where…"
  local common=(ci --no-audit --no-fund --loglevel=warn)
  if said="$(cd "$dir" && npm "${common[@]}" --offline 2>&1)"; then
    printf '%s\n' "$said" >>"$to"
    return 0
  fi
  [ -z "$log" ] || printf '%s\n' "$said" >>"$log"
  echo "(npm's cache does not hold them all: fetching from the registry)" >>"$to"
  if said="$(cd "$dir" && npm "${common[@]}" --prefer-offline --fetch-retries=1 --fetch-retry-mintimeout=1000 \
        --fetch-retry-maxtimeout=2000 --fetch-timeout=60000 2>&1)"; then
    printf '%s\n' "$said" >>"$to"
    return 0
  fi
  [ -z "$log" ] || printf '%s\n' "$said" >>"$log"
  echo "Could not install the packages of $what: npm's cache does not hold every package that" >&2
  echo "$dir/package-lock.json names, and npm could not fetch them from the registry. npm said:" >&2
  { grep '^npm error' <<<"$said" | grep -v 'complete log' | tail -n 3 | sed 's/^/  /' >&2; } || true
  echo "Without a network, connect this machine (or set npm's registry or proxy) and run again." >&2
  [ -z "$log" ] || echo "All of npm's messages: $log" >&2
  return 1
}
