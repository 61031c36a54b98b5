#!/usr/bin/env bash
# Runs the Linux program and the Windows program (under Wine) on the same
# model folders and compares, byte for byte, the four output files, standard
# output, standard error and the exit status.
#
#   tools/compare_windows_linux.sh LINUX_PROGRAM WINDOWS_PROGRAM.exe [WORK_FOLDER]
#
# The models: the demo (40 x 60), a 20 x 30 model with 420 active cells, the
# demo with a bad value in its land-surface file (a run that stops on bad
# input), the 20 x 30 model whose control file names its data files in a
# subfolder with backslashes (run on Windows and compared with the Linux run
# of the same names with slashes; in the console output the names it echoes
# are compared with the slash), the demo without its head file, and the
# 20 x 30 model with a file named TEV_test in place of the output folder, and
# the demo run with the options --modflow6 --no-diagnostics --threads 2.
# Then the library's table of problems (tests/quadrature/cross_system/
# library_table.cpp, every routine of the integration library): its Linux and
# its Windows output must be the same bytes too. The two table programs are
# taken from the builds of the two programs (BUILD/tests/library_table and
# library_table.exe) unless LIBRARY_TABLE and LIBRARY_TABLE_EXE name them.
# Prints one line per model and "N passed, N failed". Wine runs as
# tools/wine_env.sh sets it up.
set -uo pipefail
cd "$(dirname "$0")/.."
linux=$(realpath "$1")
windows=$(realpath "$2")
work=${3:-build/compare}
PYTHON=${PYTHON:-python3}
source tools/wine_env.sh
if [[ -z $WINE ]]; then
  echo "compare_windows_linux.sh: Wine is missing (tools/install_deps.sh windows installs it)" >&2
  exit 127
fi

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
$PYTHON -B examples/generate_dataset.py --preset demo --out "$work/models/demo" --quiet
$PYTHON -B examples/generate_dataset.py --rows 20 --cols 30 --out "$work/models/grid20x30" --quiet

# A stop on bad input: the first land-surface elevation of the demo is not a number.
cp -r "$work/models/demo" "$work/models/bad_elevation"
$PYTHON -B - "$work/models/bad_elevation" <<'PY'
import pathlib, sys
folder = pathlib.Path(sys.argv[1])
control = (folder / "rchcontrol.txt").read_text().split("\n")
names = [line.split()[0] for line in control if line.split() and (folder / line.split()[0]).is_file()]
lines = (folder / names[4]).read_bytes().split(b"\n")
fields = lines[1].split()
fields[2] = b"abc"
lines[1] = b" ".join(fields)
(folder / names[4]).write_bytes(b"\n".join(lines))
PY
# Data files in a subfolder, named with "\" for Windows and "/" for Linux.
for sep in slash backslash; do
  folder="$work/models/subfolder_$sep"
  cp -r "$work/models/grid20x30" "$folder"
  $PYTHON -B - "$folder" "$sep" <<'PY'
import pathlib, sys
folder, sep = pathlib.Path(sys.argv[1]), "\\" if sys.argv[2] == "backslash" else "/"
control = (folder / "rchcontrol.txt").read_text().split("\n")
(folder / "data").mkdir()
for index, line in enumerate(control):
    name = line.split()[0] if line.split() else ""
    if name and (folder / name).is_file() and name != "rchcontrol.txt":
        (folder / name).rename(folder / "data" / name)
        control[index] = "data" + sep + line
(folder / "rchcontrol.txt").write_text("\n".join(control))
PY
done
# A stop on a missing head file.
cp -r "$work/models/demo" "$work/models/no_head_file"
rm "$work/models/no_head_file/trans/1946P.HDS"
# A stop with a reason of the system: a file where the output folder belongs.
cp -r "$work/models/grid20x30" "$work/models/output_folder_is_a_file"
rm -r "$work/models/output_folder_is_a_file/TEV_test"
echo >"$work/models/output_folder_is_a_file/TEV_test"
# The options: the MODFLOW 6 file too, no diagnostics table, two threads.
cp -r "$work/models/demo" "$work/models/demo_options"

run() {  # run SYSTEM MODEL PROGRAM...
  local system=$1 model=$2
  shift 2
  local folder="$work/$system/$model"
  mkdir -p "$work/$system"
  cp -r "$work/models/$model" "$folder"
  (cd "$folder" && "$@" >"$folder.stdout" 2>"$folder.stderr"; echo $? >"$folder.status")
}

passed=0
failed=0
compare() {  # compare LINUX_MODEL WINDOWS_MODEL
  local l="$work/linux/$1" w="$work/windows/$2" bad=()
  if [ "$1" != "$2" ]; then  # the Windows names with \, echoed on the console
    sed 's#data\\#data/#g' "$w.stdout" >"$w.stdout.slash"
    cmp -s "$l.stdout" "$w.stdout.slash" || bad+=("stdout")
  else
    cmp -s "$l.stdout" "$w.stdout" || bad+=("stdout")
  fi
  for f in stderr status; do cmp -s "$l.$f" "$w.$f" || bad+=("$f"); done
  for f in 1946P.RCH 1946P.ACH 1946P_zelkrdt.txt QAG_integration.txt 1946P.rcha; do
    if [ -e "$l/TEV_test/$f" ] || [ -e "$w/TEV_test/$f" ]; then
      cmp -s "$l/TEV_test/$f" "$w/TEV_test/$f" || bad+=("$f")
    fi
  done
  # A stream in text mode would write each CR LF as CR CR LF.
  if cat "$w.stdout" "$w.stderr" "$w"/TEV_test/* 2>/dev/null | grep -q $'\r\r'; then bad+=("CR CR LF"); fi
  if [ ${#bad[@]} -eq 0 ]; then
    echo "same: $2 (exit status $(cat "$w.status"))"
    passed=$((passed + 1))
  else
    echo "DIFFERENT: $2: ${bad[*]}"
    for f in "${bad[@]}"; do
      case $f in
        std*|status) diff <(cat -A "$l.$f") <(cat -A "$w.$f") | head -5 ;;
        *.*) cmp "$l/TEV_test/$f" "$w/TEV_test/$f" | head -2 ;;
      esac
    done
    failed=$((failed + 1))
  fi
}

for model in demo grid20x30 bad_elevation subfolder_slash no_head_file output_folder_is_a_file; do
  run linux "$model" "$linux"
done
for model in demo grid20x30 bad_elevation subfolder_backslash no_head_file output_folder_is_a_file; do
  run windows "$model" "${NORANDOM[@]}" "$WINE" "$windows"
done
compare demo demo
compare grid20x30 grid20x30
compare bad_elevation bad_elevation
compare subfolder_slash subfolder_backslash
compare no_head_file no_head_file
compare output_folder_is_a_file output_folder_is_a_file
run linux demo_options "$linux" --modflow6 --no-diagnostics --threads 2
run windows demo_options "${NORANDOM[@]}" "$WINE" "$windows" --modflow6 --no-diagnostics --threads 2
compare demo_options demo_options
# The library's table of problems, by the builds of the same two systems.
linux_table=${LIBRARY_TABLE:-$(dirname "$linux")/../tests/library_table}
windows_table=${LIBRARY_TABLE_EXE:-$(dirname "$windows")/../tests/library_table.exe}
if [ -x "$linux_table" ] && [ -f "$windows_table" ]; then
  mkdir -p "$work/linux" "$work/windows"
  "$linux_table" "$work/linux/library_table.txt"
  linux_status=$?
  (cd "$work/windows" && "${NORANDOM[@]}" "$WINE" "$(realpath "$windows_table")" library_table.txt)
  windows_status=$?
  if [ "$linux_status" -eq 0 ] && [ "$windows_status" -eq 0 ] && [ -s "$work/linux/library_table.txt" ] &&
     cmp -s "$work/linux/library_table.txt" "$work/windows/library_table.txt"; then
    echo "same: library table ($(wc -l <"$work/linux/library_table.txt") problems)"
    passed=$((passed + 1))
  else
    echo "DIFFERENT: library table (exit status $linux_status on Linux, $windows_status on Windows)"
    diff "$work/linux/library_table.txt" "$work/windows/library_table.txt" | head -10
    failed=$((failed + 1))
  fi
else
  echo "MISSING: library table programs $linux_table and $windows_table"
  failed=$((failed + 1))
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
