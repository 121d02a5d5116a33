# Front door over CMake. `make` builds build/drusel, `make run` opens the guide,
# `make test` builds with the sanitizers (the benchmarks too, which it does not run) and runs
# every test, `make bench` the benchmarks. `make install` puts the program, its man page, the
# guide, the licence and the shell completions under PREFIX (below DESTDIR, for packagers),
# `make uninstall` removes what the last `make install` put there, and `make deb` makes a
# Debian package in build/deb.
BUILD      ?= build
TEST_BUILD ?= build/sanitize
BENCH_BUILD ?= build/bench
DEB_BUILD  ?= build/deb
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all run test bench fuzz clean install uninstall deb

all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDRUSEL_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS) --target drusel

# The installed program is the Release build of build/install, stripped; the list of what was
# installed stays in build/install/install_manifest.txt for `make uninstall`.
INSTALL_BUILD ?= build/install
install:
	cmake -S . -B $(INSTALL_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(INSTALL_BUILD) -j $(JOBS) --target drusel
	DESTDIR="$(DESTDIR)" cmake --install $(INSTALL_BUILD) --strip

uninstall:
	cmake -DMANIFEST=$(INSTALL_BUILD)/install_manifest.txt -P cmake/Uninstall.cmake

deb:
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DDRUSEL_DEBIAN=ON
	cmake --build $(DEB_BUILD) -j $(JOBS) --target drusel
	cd $(DEB_BUILD) && cpack -G DEB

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
