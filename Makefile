# Entry points for people and CI. Each target installs what it needs first.
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps test demo bench fuzz asan clean

deps:
	@scripts/install-deps

test: deps
	@scripts/timed configure cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@scripts/timed build cmake --build build -j $(JOBS)
	@scripts/timed tests ctest --test-dir build --output-on-failure -j $(JOBS)

demo: deps
	@cmake -S . -B build -G Ninja $(CMAKE_FLAGS) >/dev/null
	@cmake --build build -j $(JOBS) --target penloom-cli
	@scripts/demo build/apps/penloom-cli/penloom-cli

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPENLOOM_BENCH=ON -DPENLOOM_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/run-benchmarks build-bench

asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DPENLOOM_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j $(JOBS)

fuzz: deps
	@CC=clang-19 CXX=clang++-19 cmake -S . -B build-fuzz -G Ninja -DPENLOOM_FUZZ=ON -DPENLOOM_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-bench build-asan build-fuzz
