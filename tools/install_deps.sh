#!/usr/bin/env bash
# The Debian/Ubuntu packages the project needs, grouped by what needs them,
# and their installation: the packages of the groups named that are missing
# are installed with apt-get (through sudo unless we are root); nothing runs
# when every one is there.
#
#   tools/install_deps.sh [GROUP...]         install what is missing (default: build test bench)
#   tools/install_deps.sh --list [GROUP...]  print the packages, one group a line
#
# The Makefile's targets call it with the groups they need.
set -euo pipefail

groups=(build test bench windows fuzz)
declare -A packages=(
  # Every build: the compiler and build tools; Python runs the example
  # dataset generator, the release-archive scripts and the Python-driven tests.
  [build]="cmake ninja-build make g++ python3"
  # The tests: GoogleTest, and MPFR, the reference of the exhaustive tests of
  # the library's elementary functions.
  [test]="libgtest-dev libmpfr-dev"
  # The micro-benchmarks (bench/), configured with the release build.
  [bench]="libbenchmark-dev"
  # The Windows programs: the MinGW-w64 cross compiler (POSIX threads), Wine
  # to run them, and the GoogleTest sources built with the cross compiler.
  [windows]="g++-mingw-w64-x86-64-posix wine64 googletest"
  # The fuzz targets: clang with its sanitizer and libFuzzer runtimes.
  [fuzz]="clang libclang-rt-14-dev"
)

list=false
if [[ ${1:-} == --list ]]; then
  list=true
  shift
fi
chosen=("$@")
[[ ${#chosen[@]} -gt 0 ]] || chosen=(build test bench)
if $list && [[ $# -eq 0 ]]; then chosen=("${groups[@]}"); fi
for g in "${chosen[@]}"; do
  if [[ -z ${packages[$g]+set} ]]; then
    echo "install_deps.sh: no group '$g' (groups: ${groups[*]})" >&2
    exit 2
  fi
done

if $list; then
  for g in "${chosen[@]}"; do printf '%-8s %s\n' "$g:" "${packages[$g]}"; done
  exit 0
fi

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "install_deps.sh: not a Debian system; make sure these are installed:" >&2
  for g in "${chosen[@]}"; do echo "  ${packages[$g]}" >&2; done
  exit 0
fi

missing=()
for g in "${chosen[@]}"; do
  for p in ${packages[$g]}; do
    [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null) == ii* ]] || missing+=("$p")
  done
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -eq 0 ]] || sudo=(sudo)
echo "Installing ${missing[*]}"
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
