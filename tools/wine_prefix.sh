#!/usr/bin/env bash
# Sets up the Wine prefix ($WINEPREFIX) once, before tests start Wine in
# parallel: two first starts at once would both build it.
#
# With a command (tools/wine_prefix.sh ctest --preset windows), the command
# runs with one persistent Wine server for the prefix, stopped afterwards;
# the command's exit status is the script's. Without it, the server quits
# three seconds after its last program ends and starts again with the next
# one, and a program that connects while it is shutting down dies at once
# ("wine client error:0: recvmsg: Connection reset by peer"): hundreds of
# short test programs run one after another hit that now and then.
set -euo pipefail
: "${WINEPREFIX:?WINEPREFIX must name the prefix folder}"
export WINEDEBUG="${WINEDEBUG:--all}"
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
# Wine and everything the command starts run without address-space
# randomisation, when the system allows it, as the test emulator does (why:
# cmake/mingw-w64-x86_64.cmake). Child processes inherit the setting.
norandom=()
if setarch x86_64 --addr-no-randomize true >/dev/null 2>&1; then
  norandom=(setarch x86_64 --addr-no-randomize)
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "${norandom[@]}" "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wineserver" --wait || true
fi
[ $# -gt 0 ] || exit 0

# A server already running for this prefix (another make target at work)
# is left as it is; only a server started here is stopped here.
# Wine's own background programs (services.exe, explorer.exe, ...) start
# with the first program and, with the server persistent, keep running: they
# are started here with no terminal or pipe to inherit, or they would hold
# open the output pipe of whichever test started first (CTest would wait for
# it until its timeout).
if "$wineserver" -p </dev/null >/dev/null 2>&1; then
  trap '"$wineserver" -k >/dev/null 2>&1 || true; "$wineserver" --wait >/dev/null 2>&1 || true' EXIT
  "${norandom[@]}" "$wine" wineboot </dev/null >/dev/null 2>&1 || true
fi
status=0
"${norandom[@]}" "$@" || status=$?
exit "$status"
