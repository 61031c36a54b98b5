#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan), replays the
# seed corpus, then fuzzes each target for a bounded time.
#
#   fuzz/run_fuzzers.sh [seconds per target, default 60] [build folder, default build/fuzz]
#
# FUZZ_TARGETS="record run" limits the run to those targets.
# FUZZ_SEED=N makes the mutation sequence repeatable (CI uses it, so that a
# green run stays green on the same code).
#
# New inputs go to <build>/corpus/<target>/ (fuzz/corpus/ only seeds the
# runs); a crash, leak, hang or broken invariant leaves its input in
# <build>/artifacts/<target>/ and makes the script fail. The last lines give
# each target's executions and coverage.
set -euo pipefail
seconds=${1:-60}
build=${2:-build/fuzz}
cd "$(dirname "$0")/.."

# clang and its sanitizer and libFuzzer runtimes, installed when missing.
tools/install_deps.sh build fuzz

CC=clang CXX=clang++ cmake -S fuzz -B "$build" -G Ninja
cmake --build "$build" -j 2
ctest --test-dir "$build" --output-on-failure

summary=()
targets=${FUZZ_TARGETS:-$(for s in fuzz/*_fuzz.cpp; do basename "$s" _fuzz.cpp; done)}
for target in $targets; do
  name=${target}_fuzz
  work="$build/corpus/$target"
  artifacts="$build/artifacts/$target"
  log="$build/logs/$target.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  options=()
  [[ -f fuzz/$target.options ]] && read -r -a options <"fuzz/$target.options"
  [[ -f fuzz/$target.dict ]] && options+=("-dict=fuzz/$target.dict")
  [[ -n ${FUZZ_SEED:-} ]] && options+=("-seed=$FUZZ_SEED")
  echo "fuzzing $target for $seconds s"
  if ! "$build/$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "${options[@]}" "$work" "fuzz/corpus/$target" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $target failed; its input is in $artifacts/" >&2
    exit 1
  fi
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -n 1)
  summary+=("$(printf '%-10s %10s executions, %s, %s' "$target" "$executions" "$coverage" "$features")")
done
printf '%s\n' "${summary[@]}"
echo "fuzz: ${#summary[@]} passed, 0 failed"
