# The whole set-up on a fresh machine is `make demo` and `make test`.
BUILD      ?= build
# Where make install puts the programs, their manual pages and documents; DESTDIR, when set,
# is put in front of it (for staging).
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
# Settings given to CMake when it configures a build tree, e.g. -DORVU_WERROR=ON (.ci/run); a
# tree that exists already is configured again with them.
CMAKE_FLAGS ?=
# The build trees are Ninja's (CMakePresets.json); a tree that make builds keeps make's
# "Entering directory" lines out of the output too.
MAKEFLAGS  += --no-print-directory

# $(call configure,TREE,PRESET): the tree configured from its preset the first time.
configure = if [ ! -f $(1)/CMakeCache.txt ]; then cmake --preset $(2) $(CMAKE_FLAGS); \
            elif [ -n "$(CMAKE_FLAGS)" ]; then cmake -S . -B $(1) $(CMAKE_FLAGS); fi

.PHONY: all configure deps ship-deps test test-asan fuzz fuzz-seeds demo bench manual samples \
        release install uninstall package clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# Every Debian package the build, the tests, the demo and the benchmarks need; ship-deps only
# those that building what is installed and packaged needs.
deps:
	@sh tools/install-deps.sh
ship-deps:
	@sh tools/install-deps.sh ship

configure: deps
	@$(call configure,$(BUILD),default)

test: all
	ctest --test-dir $(BUILD) --output-on-failure --timeout 300 -j $(JOBS)

test-asan: deps
	@$(call configure,build-asan,asan)
	cmake --build build-asan -j $(JOBS)
	ctest --test-dir build-asan --output-on-failure --timeout 300 -j $(JOBS)

# Each fuzz target searches for FUZZ_SECONDS seconds under the sanitizers (clang build).
FUZZ_SECONDS ?= 30
fuzz: deps
	@$(call configure,build-fuzz,fuzz)
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	@sh fuzz/run_fuzzers.sh build-fuzz $(FUZZ_SECONDS)

fuzz-seeds: all
	$(BUILD)/fuzz/make_fuzz_seeds fuzz/corpus samples

# The demo runs ORVU alone, so ORVU is all it builds.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvu
	@sh tools/demo.sh $(BUILD)

bench: release
	@sh tools/bench.sh build-release

# The optimised build, with its tests and benchmarks.
release: deps
	@$(call configure,build-release,release)
	cmake --build build-release -j $(JOBS)

# orvu and orvuman in PREFIX/bin, their manual pages in PREFIX/share/man/man1, the README, the
# copyright, the changelog and the samples in PREFIX/share/doc/orvu, the completion for bash in
# PREFIX/share/bash-completion/completions; built in build-release, which keeps the lists of
# what was installed and of the folders that were made, build-release/install_manifest.txt and
# install_folders.txt, for make uninstall.
install: ship-deps
	@$(call configure,build-release,release)
	cmake --build build-release -j $(JOBS) --target shipped
	DESTDIR="$(DESTDIR)" cmake -DTREE=build-release -DPREFIX="$(PREFIX)" -P packaging/install.cmake

# Removes what make install put, by its list, and the folders it made once they are empty.
uninstall:
	cmake -DMANIFEST=build-release/install_manifest.txt -P packaging/uninstall.cmake

# The Debian package, build-package/package/orvu_*.deb, from a release build of its own that
# holds only what the package does.
package: ship-deps
	@$(call configure,build-package,package)
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

manual: all
	$(BUILD)/bin/orvuman

samples: all
	$(BUILD)/bin/make_samples samples

clean:
	rm -rf build build-release build-package build-asan build-fuzz
