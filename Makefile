# The whole set-up on a fresh machine is `make demo` and `make test`.
BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS =

.PHONY: all configure deps test test-asan demo bench manual samples clean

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

demo: all
	@sh tools/demo.sh $(BUILD)

bench: deps
	@test -f build-release/CMakeCache.txt || cmake --preset release
	cmake --build build-release -j $(JOBS)
	@sh tools/bench.sh build-release

manual: all
	$(BUILD)/bin/orvuman

samples: all
	$(BUILD)/bin/make_samples samples

clean:
	rm -rf build build-release build-asan
