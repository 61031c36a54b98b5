# Two entry points for users: `make run` and `make test`.
.PHONY: run test build test-release test-sanitize test-exhaustive bench clean fuzz dist dist-test windows windows-test compare-windows deps

PYTHON ?= python3
DEMO   := examples/demo

build: deps
	cmake --preset release
	cmake --build --preset release --target zelkrchtest1 rchmap

# Build in release mode and run the program in the demo model folder,
# generating that folder first (deterministically) when it is missing; then
# draw the maps of its results next to the outputs.
run: build
	@test -f $(DEMO)/rchcontrol.txt || $(PYTHON) examples/generate_dataset.py --preset demo --out $(DEMO)
	cd $(DEMO) && ../../build/release/app/zelkrchtest1
	cd $(DEMO) && ../../build/release/tools/rchmap
	@echo
	@echo "Outputs of the demo run, in $(DEMO)/TEV_test/:"
	@ls -l $(DEMO)/TEV_test/

# Every test, in the release build; the sweeps over every float bit pattern
# visit every 4099th one here. The same tests under ASan and UBSan
# (test-sanitize) and the sweeps over every float (test-exhaustive) run in CI
# (.ci/run): with the sanitizer build, make test would take twice as long.
test: test-release

# The Debian packages of the build, the tests and the benchmarks (installed
# when missing; the list: tools/install_deps.sh).
deps:
	tools/install_deps.sh build test bench

test-release: deps
	cmake --preset release
	cmake --build --preset release --target all_tests
	ctest --preset release

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize --target all_tests
	ctest --preset sanitize

# The sweeps (the tests labelled exhaustive) over every float bit pattern, in
# the release build: minutes of every CPU.
test-exhaustive: deps
	cmake --preset release
	cmake --build --preset release --target all_tests
	ctest --preset exhaustive

# Regional-scale benchmark: generates examples/regional once (about 380 MB),
# runs the program on one CPU and on every CPU, checks that the outputs are
# identical, and reports wall time, peak memory, phase times, rates and the
# micro-benchmarks (see bench/RESULTS.md).
bench: deps
	PYTHON=$(PYTHON) bench/run_regional.sh

# Fuzz every reader and a whole run, FUZZ_SECONDS each (clang, libFuzzer).
FUZZ_SECONDS ?= 60
FUZZ_BUILD   ?= build/fuzz
fuzz:
	fuzz/run_fuzzers.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

# Windows: cross-compiled with MinGW-w64 (build/windows/app/zelkrchtest1.exe,
# build/windows/tools/rchmap.exe and every test executable); the tests run
# under Wine in a prefix of the build's own, quietly (tools/wine_env.sh). The
# packages are installed with apt-get when missing.
windows:
	tools/install_deps.sh build windows
	cmake --preset windows
	cmake --build --preset windows

windows-test: windows
	tools/wine_prefix.sh ctest --preset windows

# The Linux and the Windows program on the same models: the output files, the
# console output and the exit status must be the same bytes; and so must the
# output of the library's table of problems (library_table).
compare-windows: windows
	cmake --preset release
	cmake --build --preset release --target zelkrchtest1 library_table
	PYTHON=$(PYTHON) tools/wine_prefix.sh tools/compare_windows_linux.sh build/release/app/zelkrchtest1 build/windows/app/zelkrchtest1.exe

# Release archives in dist/: the Linux programs statically linked (preset
# dist-linux), the Windows programs from the cross build, the README, the
# user guide, the licence and a ready-to-run demo folder.
dist: windows
	cmake --preset dist-linux
	cmake --build --preset dist-linux
	$(PYTHON) -B tools/make_dist.py

# Unpacks the archives and runs their demos (the Windows one under Wine,
# skipped without it); writing them again must give the same bytes.
dist-test: dist
	tools/wine_prefix.sh $(PYTHON) -B tools/test_dist.py

clean:
	rm -rf build dist $(DEMO)
