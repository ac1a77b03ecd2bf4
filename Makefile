# Front door: `make run` starts the demo, `make test` runs every test.
JOBS ?= $(shell nproc)

.PHONY: all setup build run test bench fuzz format clean

all: build

setup:
	@bash tools/setup.sh

build: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# Builds only what the game needs: the executable and its data archive.
run: setup
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target zqdemo zqdemo_data
	@cd build/release/run && ./zqdemo

test: setup
	@cmake --preset test >/dev/null
	@cmake --build --preset test -j $(JOBS)
	@ctest --preset test -j $(JOBS)

# Runs every benchmark program, then lists every goal not met and the programs that failed
# (a benchmark that reported an error fails its program); fails when a program failed.
bench: build
	@tools/run_benchmarks.sh build/release/bench

# Builds every fuzz/*.cpp with clang and libFuzzer (preset `fuzz`) and runs each for
# FUZZ_SECONDS, starting from its seeds, FUZZ_JOBS at a time; every target runs, and the run
# ends listing those that failed. The corpus grows in build/fuzz/corpus/, crashes go to
# build/fuzz/artifacts/, each target's output to build/fuzz/logs/.
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target fuzz_all
	@JOBS=$(FUZZ_JOBS) tools/run_fuzzers.sh $(FUZZ_SECONDS) build/fuzz

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build
