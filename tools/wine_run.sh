#!/usr/bin/env bash
# Runs a Windows program under Wine, set up by tools/wine_env.sh:
#
#   tools/wine_run.sh PROGRAM.exe [ARGUMENTS...]
#
# The cross build's test emulator (cmake/mingw-w64-x86_64.cmake): CTest and
# GoogleTest's test discovery start every Windows test program through it.
source "$(dirname "${BASH_SOURCE[0]}")/wine_env.sh"
if [[ -z $WINE ]]; then
  echo "wine_run.sh: Wine is missing (tools/install_deps.sh windows installs it)" >&2
  exit 127
fi
exec "${NORANDOM[@]}" "$WINE" "$@"
