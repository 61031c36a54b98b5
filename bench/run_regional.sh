#!/bin/sh
# The regional benchmark behind `make bench`.
#
# 1. Builds the program, the in-process driver regional_run and the
#    micro-benchmarks (release preset).
# 2. Generates the regional dataset (165 x 326 cells, ntrs 134) into
#    examples/regional once; it is generated again only when the generator
#    changes.
# 3. Runs the program on one CPU (with the bare-loop floor of the kernel) and
#    on every CPU, each in-process through regional_run, then the program
#    itself on every CPU under /usr/bin/time; checks that all three leave
#    byte-identical output files and console lines.
# 4. Runs the micro-benchmarks: text layer (G15.8, F10.8, a free-format
#    return-flow record), diagnostics records, qag on the kernel.
# 5. Prints the figures and the targets they are measured against.
#
# Environment: PYTHON (python3); BENCH_BUILD, an already configured build
# folder to use instead of the release preset's; BENCH_KEEP=1 keeps the
# one-thread outputs in examples/regional/bench-one-thread.
set -eu

cd "$(dirname "$0")/.."
PYTHON=${PYTHON:-python3}
BUILD=${BENCH_BUILD:-build/release}
DATA=examples/regional
SAVED=$DATA/bench-one-thread
REPORT=$DATA/bench-report.txt

echo "== build"
[ -n "${BENCH_BUILD:-}" ] || cmake --preset release >/dev/null
cmake --build "$BUILD" --target zelkrchtest1 regional_run textio_bench qag_bench diagnostics_bench >/dev/null

echo "== dataset"
stamp=$(cksum < examples/generate_dataset.py)
if [ ! -f "$DATA/rchcontrol.txt" ] || [ "$(cat "$DATA/.generator" 2>/dev/null)" != "$stamp" ]; then
  "$PYTHON" examples/generate_dataset.py --preset regional --out "$DATA"
  echo "$stamp" > "$DATA/.generator"
else
  echo "$DATA is up to date"
fi

# The first CPU this shell may run on: the one-thread run is pinned to it.
first_cpu=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)
outputs="QAG_integration.txt 1946P.RCH 1946P.ACH 1946P_zelkrdt.txt"

same_outputs() {  # $1: folder of the outputs to compare with $SAVED
  for f in $outputs; do
    cmp -s "$SAVED/$f" "$1/$f" || { echo "DIFFERENT: $f"; return 1; }
  done
}

rm -rf "$SAVED"
mkdir -p "$SAVED"
: > "$REPORT"

echo "== one thread (CPU $first_cpu), with the bare-loop floor"
taskset -c "$first_cpu" "$BUILD/bench/regional_run" "$DATA" --threads 1 --floor \
  --console "$SAVED/console.txt" | tee "$DATA/bench-one.txt"
for f in $outputs; do mv "$DATA/TEV_test/$f" "$SAVED/$f"; done

echo "== every CPU"
"$BUILD/bench/regional_run" "$DATA" --console "$DATA/bench-console.txt" | tee "$DATA/bench-all.txt"
same_outputs "$DATA/TEV_test"
cmp -s "$SAVED/console.txt" "$DATA/bench-console.txt" || { echo "DIFFERENT: console"; exit 1; }
echo "outputs and console identical to the one-thread run"

echo "== the program itself, every CPU"
if [ -x /usr/bin/time ]; then
  (cd "$DATA" && /usr/bin/time -v ../../"$BUILD"/app/zelkrchtest1 > bench-console.txt 2> bench-time.txt) || {
    cat "$DATA/bench-time.txt"
    exit 1
  }
  program_wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$DATA/bench-time.txt")
  program_rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$DATA/bench-time.txt")
  echo "wall time $program_wall, peak memory $program_rss kB"
  same_outputs "$DATA/TEV_test"
  cmp -s "$SAVED/console.txt" "$DATA/bench-console.txt" || { echo "DIFFERENT: console"; exit 1; }
  echo "outputs and console identical to the one-thread run"
else
  program_wall="(no /usr/bin/time)"
  program_rss="?"
fi
[ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$SAVED"

echo "== micro-benchmarks"
"$BUILD/bench/textio_bench" --benchmark_filter='G15_8|F10_8|ReturnFlow' 2>/dev/null
"$BUILD/bench/diagnostics_bench" 2>/dev/null
"$BUILD/bench/qag_bench" --benchmark_filter='Template' 2>/dev/null

value() {  # $1: report file, $2: figure name
  sed -n "s|^$2:[[:space:]]*\([-0-9.]*\).*|\1|p" "$1"
}
one=$DATA/bench-one.txt
all=$DATA/bench-all.txt
{
  echo "machine:  $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
  echo "date:     $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "commit:   $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ' (with local changes)')"
  echo "wall, one thread:                 $(value "$one" 'wall time') s"
  echo "wall, every CPU:                  $(value "$all" 'wall time') s  (program itself: $program_wall, $program_rss kB)"
  echo "phases, one thread (s):           input $(value "$one" 'phase reading input'), surface $(value "$one" 'phase surface recharge'), head $(value "$one" 'phase head file'), pass $(value "$one" 'phase delayed-recharge pass'), results $(value "$one" 'phase result files')"
  echo "phases, every CPU (s):            input $(value "$all" 'phase reading input'), surface $(value "$all" 'phase surface recharge'), head $(value "$all" 'phase head file'), pass $(value "$all" 'phase delayed-recharge pass'), results $(value "$all" 'phase result files')"
  echo "kernel evaluations:               $(value "$one" 'kernel evaluations')"
  echo "read / written:                   $(value "$one" 'bytes read, text') MB text + $(value "$one" 'bytes read, head file') MB head file / $(value "$one" 'bytes written, diagnostics') MB diagnostics + $(value "$one" 'bytes written, result files') MB results"
  echo "targets:"
  echo "  pass / bare-loop floor (<= 1.3):     $(value "$one" 'pass / floor')  ($(value "$one" 'pass per kernel evaluation') vs $(value "$one" 'floor per kernel evaluation') ns per evaluation)"
  echo "  input parsed (>= 150 MB/s):          $(value "$one" 'input parsed')"
  echo "  diagnostics written (>= 300 MB/s):   $(value "$one" 'diagnostics written (format+write)')"
  echo "  every CPU / one thread (<= 0.6):     $(awk -v a="$(value "$all" 'wall time')" -v b="$(value "$one" 'wall time')" 'BEGIN { printf "%.3f", a / b }')"
  echo "  peak memory / arrays (<= 1.3):       $(value "$one" 'peak memory / arrays') one thread, $(value "$all" 'peak memory / arrays') every CPU"
} > "$REPORT"
echo "== summary (also in $REPORT)"
cat "$REPORT"
