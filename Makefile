# Front door over CMake. `make` builds build/drusel, `make run` opens the guide,
# `make test` builds with the sanitizers (the benchmarks too, which it does not run) and runs
# every test, `make bench` the benchmarks.
BUILD      ?= build
TEST_BUILD ?= build/sanitize
BENCH_BUILD ?= build/bench
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all run test bench fuzz clean

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUSEL_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target drusel

run: all
	cd examples && ../$(BUILD)/drusel

test:
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DDRUSEL_WERROR=ON -DDRUSEL_SANITIZE=ON \
	  -DDRUSEL_TESTS=ON \
	  -DDRUSEL_BENCH=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS)

bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DDRUSEL_WERROR=ON -DDRUSEL_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/drusel_bench

# Each fuzz target for FUZZ_SECONDS, side by side; see fuzz/run.sh.
FUZZ_SECONDS ?= 60
fuzz:
	fuzz/run.sh --seconds $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD)
