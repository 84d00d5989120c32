# The whole set-up on a fresh machine is `make demo` and `make test`.
BUILD      ?= build
# Where make install puts the programs, their manual pages and documents; DESTDIR, when set,
# is put in front of it (for staging).
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS =

.PHONY: all configure deps test test-asan fuzz fuzz-seeds demo bench manual samples release \
        install package clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@sh tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/CMakeCache.txt || cmake --preset default

test: all
	ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j $(JOBS)

test-asan: deps
	@test -f build-asan/CMakeCache.txt || cmake --preset asan
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure --timeout 300 -j $(JOBS)

# Each fuzz target searches for FUZZ_SECONDS seconds under the sanitizers (clang build).
FUZZ_SECONDS ?= 30
fuzz: deps
	@test -f build-fuzz/CMakeCache.txt || cmake --preset fuzz
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@sh fuzz/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

fuzz-seeds: all
	$(BUILD)/fuzz/make_fuzz_seeds fuzz/corpus samples

demo: all
	@sh tools/demo.sh $(BUILD)

bench: release
	@sh tools/bench.sh build-release

# The optimised build that is installed and packaged.
release: deps
	@test -f build-release/CMakeCache.txt || cmake --preset release
	cmake --build build-release -j $(JOBS)

# orvu and orvuman in PREFIX/bin, orvu.1 and orvuman.1 in PREFIX/share/man/man1, the README
# and the samples in PREFIX/share/doc/orvu. The list of what was installed is left in
# build-release/install_manifest.txt.
install: deps
	@test -f build-release/CMakeCache.txt || cmake --preset release
	cmake --build build-release -j $(JOBS) --target orvu orvuman man_pages
	DESTDIR="$(DESTDIR)" cmake --install build-release --prefix "$(PREFIX)" --strip

# The Debian package of the same files under /usr: build-release/package/orvu_*.deb.
package: release
	cd build-release && cpack -G DEB

manual: all
	$(BUILD)/bin/orvuman

samples: all
	$(BUILD)/bin/make_samples samples

clean:
	rm -rf build build-release build-asan build-fuzz
