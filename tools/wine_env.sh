# Wine for the Windows programs of the cross build, set up the same way
# wherever they run. Sourced (bash) by tools/wine_run.sh, the cross build's
# test emulator, by tools/wine_prefix.sh and by tools/compare_windows_linux.sh.
#
# Sets WINE and WINESERVER to Wine's programs (empty when Wine is missing;
# values already set are kept) and NORANDOM to the command prefix that starts
# a program without address-space randomisation (empty when the system does
# not allow it), and exports the defaults of WINEDEBUG, WINEPREFIX and
# WINEDLLOVERRIDES.

# Quiet; in a prefix of the build's own; without Wine's .NET and HTML
# engines, which Wine would otherwise offer to download into a new prefix.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/windows/wineprefix}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES-mscoree,mshtml=}

if [[ -z ${WINE:-} ]]; then
  WINE=/usr/lib/wine/wine64
  [[ -x $WINE ]] || WINE=$(command -v wine64 || command -v wine || true)
fi
if [[ -z ${WINESERVER:-} ]]; then
  WINESERVER=/usr/lib/wine/wineserver64
  [[ -x $WINESERVER ]] || WINESERVER=$(command -v wineserver || true)
fi

# Wine starts without address-space randomisation (setarch -R), when the
# system allows it. Debian's Wine has no preloader to reserve its fixed
# addresses before the C library starts, so the kernel's randomised heap start
# (anywhere in the first GiB after the loader at 0x7d000000) now and then
# covers the page Windows' shared user data must have at 0x7ffe0000, and the
# process ends at once with status 1 ("failed to map the shared user data"),
# about once in two thousand starts. Programs that Wine starts from there
# inherit the setting.
NORANDOM=()
if setarch x86_64 --addr-no-randomize true >/dev/null 2>&1; then
  NORANDOM=(setarch x86_64 --addr-no-randomize)
fi
