# Stemvolta: top-level commands. See README.md.
JOBS ?= $(shell nproc)
PY ?= /usr/bin/python3

.PHONY: all deps build format test test-format test-release test-bench test-asan test-tsan test-fuzz fuzz bench demo models clean

all: build

deps:
	scripts/install-deps

build:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
	cmake --build build/release -j$(JOBS)

# The formatter, pinned to the version the committed sources are formatted
# with (scripts/install-deps installs it).
CLANG_FORMAT ?= clang-format-14

# Every C, C++ and Objective-C++ source the repository tracks, for clang-format.
SOURCES = $(shell git ls-files '*.c' '*.cpp' '*.h' '*.mm')

# Formats every source in place with the committed .clang-format.
format:
	$(CLANG_FORMAT) -i $(SOURCES)

# The code format first (fails on any source clang-format would change); then
# three full builds, all must pass: optimised (every program, the benchmarks
# included, each benchmark then run once briefly), AddressSanitizer+UBSan and
# ThreadSanitizer; then every fuzz target for a bounded time from its seeds.
test: deps
	$(MAKE) test-format
	$(MAKE) test-release
	$(MAKE) test-bench
	$(MAKE) test-asan
	$(MAKE) test-tsan
	$(MAKE) test-fuzz

test-format:
	$(CLANG_FORMAT) --dry-run -Werror $(SOURCES)

test-release:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSTEMVOLTA_BENCH=ON
	cmake --build build/release -j$(JOBS)
	ctest --test-dir build/release --output-on-failure -j$(JOBS)

# Every benchmark of the release build once briefly (under a minute in all):
# each must start, measure and exit 0.
test-bench:
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DSTEMVOLTA_BENCH=ON
	cmake --build build/release -j$(JOBS)
	bench/run-benchmarks --smoke build/release

# intercept_tls_get_addr=0: this AddressSanitizer guesses the bounds of the
# thread-local block of a library loaded with dlopen (the editor's toolkit
# loads several such libraries) from the 16 bytes before it when the block
# starts 16 bytes into a page, reads its own allocator's header there, and its
# leak check at exit then crashes ("Tracer caught signal 11"); such blocks are
# left untracked.
test-asan:
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g" -DSTEMVOLTA_SANITIZE=ON
	cmake --build build/asan -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build/asan --output-on-failure -j$(JOBS) -LE no-sanitize

test-tsan:
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DSTEMVOLTA_TSAN=ON
	cmake --build build/tsan -j$(JOBS)
	TSAN_OPTIONS=halt_on_error=1 \
	  ctest --test-dir build/tsan --output-on-failure -j$(JOBS) -LE no-sanitize

# Each fuzz target (fuzz/*_fuzzer.cpp, built with clang in build/fuzz) for
# FUZZ_TEST_SECONDS from its seeds, side by side; fails on any finding.
FUZZ_TEST_SECONDS ?= 20
test-fuzz:
	scripts/run-fuzzers --seconds $(FUZZ_TEST_SECONDS) --jobs $(JOBS)

# Long fuzzing: make fuzz SECONDS=600 [FUZZ_JOBS=4] [FUZZ_TARGET=model].
# New corpus entries, findings and logs stay in build/fuzz.
SECONDS ?= 600
FUZZ_JOBS ?= $(JOBS)
fuzz: deps
	scripts/run-fuzzers --seconds $(SECONDS) --jobs $(FUZZ_JOBS) $(if $(FUZZ_TARGET),--only $(FUZZ_TARGET))

# Separates the bundled demo mix into its four stems (see tools/render/demo.sh).
demo: deps build
	tools/render/demo.sh build/release

# Reproduces the shipped models from nothing: dataset, export, training,
# evaluation (see tools/train/make_models.sh); about two hours on 8 cores and
# 30 GB of disk under data/. The models and their report go to build/models/;
# INSTALL_MODELS=1 replaces the shipped ones (plugin/resources/ and
# docs/separation-quality.md) instead.
models: deps build
	tools/train/make_models.sh build/release $(if $(filter 1,$(INSTALL_MODELS)),--install)

# Every benchmark in full, each printing its ratios ours / the yardstick.
# BENCH_ARGS go to every program (e.g. --benchmark_repetitions=5).
bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSTEMVOLTA_BENCH=ON
	cmake --build build/bench -j$(JOBS)
	bench/run-benchmarks build/bench $(BENCH_ARGS)

clean:
	rm -rf build
