#!/bin/sh
# The regional benchmark behind `make bench`.
#
# 1. Builds the program, the in-process driver regional_run and the
#    micro-benchmarks (release preset).
# 2. Generates the regional dataset (165 x 326 cells, ntrs 134) into
#    examples/regional once; it is generated again only when the generator
#    changes.
# 3. Runs the program on one CPU and on every CPU, each in-process through
#    regional_run and each followed by the yardstick (the same kernel
#    evaluations in a bare scalar loop with the C library's expf, on one
#    thread), then the program itself on every CPU under /usr/bin/time;
#    checks that all three leave byte-identical output files and console
#    lines.
#    Then the program once more on every vector path this processor has
#    (ZELK_SIMD_PATH) and on three threads, each compared with the
#    one-thread run; and the run on every CPU with --no-diagnostics, whose
#    other three outputs must be those of the full run, reported beside it.
# 4. Runs the micro-benchmarks: text layer (G15.8, F10.8, a free-format
#    return-flow record), diagnostics records, qag on the kernel, the kernel
#    in lockstep spans on each vector path against the yardstick's formula,
#    and eight integrals at once (qag_batch) against eight qag calls.
# 5. Prints the figures and the targets, each as a ratio of two figures of
#    the same run (so that a busy machine slows both), with PASS or NOT MET.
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
cmake --build "$BUILD" --target zelkrchtest1 regional_run textio_bench qag_bench diagnostics_bench exp_batch_bench >/dev/null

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
# The machine may be shared: the load is reported with the figures.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
: > "$REPORT"

echo "== one thread (CPU $first_cpu), with the bare-loop floor"
load_one=$(cut -d' ' -f1 /proc/loadavg)
taskset -c "$first_cpu" "$BUILD/bench/regional_run" "$DATA" --threads 1 --floor \
  --console "$SAVED/console.txt" | tee "$DATA/bench-one.txt"
for f in $outputs; do mv "$DATA/TEV_test/$f" "$SAVED/$f"; done

echo "== every CPU, with the bare-loop floor"
load_all=$(cut -d' ' -f1 /proc/loadavg)
"$BUILD/bench/regional_run" "$DATA" --floor --console "$DATA/bench-console.txt" | tee "$DATA/bench-all.txt"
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
echo "== the program on every vector path, and on three threads"
# The paths this processor has (the program would run another name on its
# widest path, which would prove nothing).
paths="scalar sse2"
grep -qw avx2 /proc/cpuinfo && paths="$paths avx2"
grep -qw avx512f /proc/cpuinfo && grep -qw fma /proc/cpuinfo && paths="$paths avx512"
checked=""
for p in $paths; do
  (cd "$DATA" && ZELK_SIMD_PATH=$p ../../"$BUILD"/app/zelkrchtest1 > bench-console.txt 2>&1) || { echo "path $p: the run failed"; exit 1; }
  same_outputs "$DATA/TEV_test"
  cmp -s "$SAVED/console.txt" "$DATA/bench-console.txt" || { echo "DIFFERENT: console ($p)"; exit 1; }
  echo "path $p: outputs and console identical to the one-thread run"
  checked="$checked $p"
done
"$BUILD/bench/regional_run" "$DATA" --threads 3 --console "$DATA/bench-console.txt" > /dev/null
same_outputs "$DATA/TEV_test"
cmp -s "$SAVED/console.txt" "$DATA/bench-console.txt" || { echo "DIFFERENT: console (3 threads)"; exit 1; }
echo "three threads: outputs and console identical to the one-thread run"

echo "== every CPU, --no-diagnostics"
"$BUILD/bench/regional_run" "$DATA" --no-diagnostics --console "$DATA/bench-console-nodiag.txt" |
  tee "$DATA/bench-nodiag.txt"
for f in 1946P.RCH 1946P.ACH 1946P_zelkrdt.txt; do
  cmp -s "$SAVED/$f" "$DATA/TEV_test/$f" || { echo "DIFFERENT: $f"; exit 1; }
done
[ ! -e "$DATA/TEV_test/QAG_integration.txt" ] || { echo "QAG_integration.txt written"; exit 1; }
{ cat "$SAVED/console.txt"
  echo " Diagnostics file ./TEV_test/QAG_integration.txt not written (--no-diagnostics)"
} | cmp -s - "$DATA/bench-console-nodiag.txt" || { echo "DIFFERENT: console"; exit 1; }
echo "the other three outputs and the console as in the full run; no diagnostics table"
[ "${BENCH_KEEP:-0}" = 1 ] || rm -rf "$SAVED"

echo "== micro-benchmarks"
"$BUILD/bench/textio_bench" --benchmark_filter='G15_8|F10_8|ReturnFlow' 2>/dev/null
"$BUILD/bench/diagnostics_bench" 2>/dev/null
"$BUILD/bench/qag_bench" --benchmark_filter='Template|Eight' 2>/dev/null
"$BUILD/bench/exp_batch_bench" --benchmark_filter='KernelLockstep|KernelCLibrary' 2>/dev/null
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

value() {  # $1: report file, $2: figure name
  sed -n "s|^$2:[[:space:]]*\([-0-9.]*\).*|\1|p" "$1"
}
# PASS when $1 <= $2.
verdict() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && a + 0 <= b + 0) print "PASS"; else print "NOT MET" }'
}
larger() {
  awk -v a="$1" -v b="$2" 'BEGIN { print (a + 0 > b + 0 ? a : b) }'
}
one=$DATA/bench-one.txt
all=$DATA/bench-all.txt
nodiag=$DATA/bench-nodiag.txt
arrays=$(value "$one" 'the twelve arrays')
pass_ratio=$(value "$one" 'pass / floor')
run_ratio=$(value "$all" 'whole run / floor')
program_memory_ratio=$(awk -v kb="$program_rss" -v mb="$arrays" 'BEGIN { if (kb + 0 > 0) printf "%.3f", kb * 1024 / (mb * 1e6) }')
memory_ratio=$(larger "$(larger "$(value "$one" 'peak memory / arrays')" "$(value "$all" 'peak memory / arrays')")" "$program_memory_ratio")
{
  echo "machine:  $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
  echo "date:     $(date -u '+%Y-%m-%d %H:%M UTC'), load average before the runs: $load_before, after: $load_after"
  echo "          (1-minute load before the one-thread run $load_one, before the every-CPU run $load_all;"
  echo "          figures taken above a load of about 0.5 on this 2-CPU machine are slowed by other jobs)"
  echo "vector path of the timed runs: $(sed -n 's/^vector path:[[:space:]]*//p' "$one")"
  echo "commit:   $(git rev-parse --short HEAD 2>/dev/null || echo unknown)$(git diff --quiet HEAD 2>/dev/null || echo ' (with local changes)')"
  echo "wall, one thread:                 $(value "$one" 'wall time') s"
  echo "wall, every CPU:                  $(value "$all" 'wall time') s  (program itself: $program_wall, $program_rss kB)"
  echo "phases, one thread (s):           input $(value "$one" 'phase reading input'), surface $(value "$one" 'phase surface recharge'), head $(value "$one" 'phase head file'), pass $(value "$one" 'phase delayed-recharge pass'), results $(value "$one" 'phase result files')"
  echo "phases, every CPU (s):            input $(value "$all" 'phase reading input'), surface $(value "$all" 'phase surface recharge'), head $(value "$all" 'phase head file'), pass $(value "$all" 'phase delayed-recharge pass'), results $(value "$all" 'phase result files')"
  echo "every CPU, --no-diagnostics:      wall $(value "$nodiag" 'wall time') s beside $(value "$all" 'wall time') s with the table ($(awk -v a="$(value "$nodiag" 'wall time')" -v b="$(value "$all" 'wall time')" 'BEGIN { printf "%.3f", a / b }') of it); pass $(value "$nodiag" 'phase delayed-recharge pass') s beside $(value "$all" 'phase delayed-recharge pass') s; kernel evaluations $(value "$nodiag" 'kernel evaluations') beside $(value "$all" 'kernel evaluations'); peak memory $(value "$nodiag" 'peak memory') MB beside $(value "$all" 'peak memory') MB"
  echo "waits, every CPU (s):             store for cells $(value "$all" '  store waiting for cells'), helpers for room $(value "$all" '  helpers waiting for room'); cells computed by the store $(value "$all" '  cells computed by the store')"
  echo "kernel evaluations:               $(value "$one" 'kernel evaluations')"
  echo "read / written:                   $(value "$one" 'bytes read, text') MB text + $(value "$one" 'bytes read, head file') MB head file / $(value "$one" 'bytes written, diagnostics') MB diagnostics + $(value "$one" 'bytes written, result files') MB results"
  echo "input parsed, one thread:         $(value "$one" 'input parsed') MB/s"
  echo "diagnostics written, one thread:  $(value "$one" 'diagnostics written (format+write)') MB/s"
  echo "every CPU / one thread:           $(awk -v a="$(value "$all" 'wall time')" -v b="$(value "$one" 'wall time')" 'BEGIN { printf "%.3f", a / b }')"
  echo "yardstick (bare scalar loop, C library expf, one thread):"
  echo "  in the one-thread run:          $(value "$one" 'bare-loop floor') s, $(value "$one" 'floor per kernel evaluation') ns per evaluation"
  echo "  in the every-CPU run:           $(value "$all" 'bare-loop floor') s, $(value "$all" 'floor per kernel evaluation') ns per evaluation"
  echo "targets (ratios within one run):"
  echo "  pass on one thread / yardstick (<= 0.5):   $pass_ratio  (pass $(value "$one" 'phase delayed-recharge pass') s, $(value "$one" 'pass per kernel evaluation') ns per evaluation; load $load_one)  $(verdict "$pass_ratio" 0.5)"
  echo "  whole run on every CPU / yardstick (<= 0.4): $run_ratio  (run $(value "$all" 'wall time') s on $(value "$all" 'threads') CPUs; load $load_all)  $(verdict "$run_ratio" 0.4)"
  echo "  peak memory / twelve arrays (<= 1.3):      $memory_ratio  (arrays $arrays MB; one thread $(value "$one" 'peak memory / arrays'), every CPU $(value "$all" 'peak memory / arrays'), program itself $program_memory_ratio)  $(verdict "$memory_ratio" 1.3)"
  echo "  outputs byte-identical on every path and thread count: PASS (1, $(value "$all" 'threads') and 3 threads; paths$checked; a difference ends the script)"
} > "$REPORT"
echo "== summary (also in $REPORT)"
cat "$REPORT"
