#!/usr/bin/env bash
# Sets up the Wine prefix ($WINEPREFIX, see tools/wine_env.sh) once, before
# tests start Wine in parallel: two first starts at once would both build it.
#
# With a command (tools/wine_prefix.sh ctest --preset windows), the command
# runs with one persistent Wine server for the prefix, stopped afterwards;
# the command's exit status is the script's. Without it, the server quits
# three seconds after its last program ends and starts again with the next
# one, and a program that connects while it is shutting down dies at once
# ("wine client error:0: recvmsg: Connection reset by peer"): hundreds of
# short test programs run one after another hit that now and then.
#
# The command and everything it starts run with Wine's environment and
# without address-space randomisation, as tools/wine_run.sh runs Wine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
if [[ -z $WINE || -z $WINESERVER ]]; then
  echo "wine_prefix.sh: Wine is missing (tools/install_deps.sh windows installs it)" >&2
  exit 127
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "${NORANDOM[@]}" "$WINE" wineboot --init >/dev/null 2>&1 || true
  "$WINESERVER" --wait || true
fi
[ $# -gt 0 ] || exit 0

# A server already running for this prefix (another make target at work)
# is left as it is; only a server started here is stopped here.
# Wine's own background programs (services.exe, explorer.exe, ...) start
# with the first program and, with the server persistent, keep running: they
# are started here with no terminal or pipe to inherit, or they would hold
# open the output pipe of whichever test started first (CTest would wait for
# it until its timeout).
if "$WINESERVER" -p </dev/null >/dev/null 2>&1; then
  trap '"$WINESERVER" -k >/dev/null 2>&1 || true; "$WINESERVER" --wait >/dev/null 2>&1 || true' EXIT
  "${NORANDOM[@]}" "$WINE" wineboot </dev/null >/dev/null 2>&1 || true
fi
status=0
"${NORANDOM[@]}" "$@" || status=$?
exit "$status"
