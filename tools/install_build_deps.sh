#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing:
# the compiler and build tools, GoogleTest, Google Benchmark, and MPFR (the
# reference of the exhaustive tests of the library's exp, pow, log, sin and cos).
# apt-get runs through sudo unless we are root; nothing runs when every
# package is there.
set -euo pipefail
packages=(cmake ninja-build g++ python3 libgtest-dev libbenchmark-dev libmpfr-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
echo "Installing ${missing[*]}"
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y "${missing[@]}"
