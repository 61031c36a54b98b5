# Two entry points for users: `make run` and `make test`.
.PHONY: run test build test-release test-sanitize demo bench clean fuzz dist dist-test windows windows-test compare-windows deps

PYTHON ?= python3
DEMO   := examples/demo

build:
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

test: test-release test-sanitize

# The Debian packages the build and the tests need (installed when missing).
deps:
	tools/install_build_deps.sh

test-release: deps
	cmake --preset release
	cmake --build --preset release
	ctest --preset release

test-sanitize: deps
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

# Regional-scale benchmark: generates examples/regional once (about 380 MB),
# runs the program on one CPU and on every CPU, checks that the outputs are
# identical, and reports wall time, peak memory, phase times, rates and the
# micro-benchmarks (see bench/RESULTS.md).
bench:
	PYTHON=$(PYTHON) bench/run_regional.sh

# Fuzz every reader and a whole run, FUZZ_SECONDS each (clang, libFuzzer).
FUZZ_SECONDS ?= 60
FUZZ_BUILD   ?= build/fuzz
fuzz:
	fuzz/run_fuzzers.sh $(FUZZ_SECONDS) $(FUZZ_BUILD)

# Windows: cross-compiled with MinGW-w64 (build/windows/app/zelkrchtest1.exe,
# build/windows/tools/rchmap.exe and every test executable); the tests run
# under Wine in a prefix of the build's own, quietly. The packages are
# installed with apt-get when missing.
export WINEDEBUG  := -all
export WINEPREFIX := $(CURDIR)/build/windows/wineprefix
export WINEDLLOVERRIDES := mscoree,mshtml=

windows:
	tools/install_windows_deps.sh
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
