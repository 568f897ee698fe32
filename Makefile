# Norvex: set-up, build, run and test.
#   make run    install what is missing, build the release binary and start it
#   make test   install what is missing, build and run every test
#   make bench  build and run the benchmark
#   make sanitize / make tsan   the tests under the address and undefined-behaviour sanitizers /
#               the thread sanitizer on the multi-threaded searches
#   make dist   the binaries to hand out, in dist/: Linux and Windows x86-64 at two CPU levels
#   make dist-check   make dist, then scripts/dist-check on them (the Windows ones under wine)

BUILD ?= build/release
CMAKE_FLAGS ?=

# The CPU levels of make dist: x86-64-v2 (popcnt, SSE4.2) and x86-64-v3 (AVX2, BMI2).
DIST_LEVELS ?= x86-64-v2 x86-64-v3

.PHONY: all deps configure build run test bench clean debug sanitize tsan fuzz format dist dist-check

all: build

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$$(nproc)

run: build
	@$(BUILD)/norvex

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

bench: build
	@$(BUILD)/norvex bench

debug:
	@$(MAKE) test BUILD=build/debug CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Debug"

sanitize:
	@scripts/install-deps.sh
	@cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=Sanitize >/dev/null
	@cmake --build build/sanitize -j$$(nproc)
	@cd build/sanitize && ctest --output-on-failure -j$$(nproc)

# The thread sanitizer on the searches with several threads and on the input read during a search.
tsan:
	@scripts/install-deps.sh
	@cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Tsan >/dev/null
	@cmake --build build/tsan -j$$(nproc) --target norvex norvex_engine_tests norvex_app_tests
	@cd build/tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./norvex_engine_tests --gtest_filter='Threads.*' \
		&& TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./norvex_app_tests --gtest_filter='Uci.*'

# The libFuzzer targets (clang), in build/fuzz; scripts/fuzz runs them.
fuzz:
	@scripts/install-deps.sh fuzz
	@cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_COMPILER=clang++ -DNORVEX_FUZZ=ON \
		-DNORVEX_TESTS=OFF >/dev/null
	@cmake --build build/fuzz -j$$(nproc) --target norvex_fuzz
# Each level in a build folder of its own, without the tests; the Windows ones cross-compiled.
# Without local Syzygy tables: Debian's Fathom is a shared library that users' systems lack.
dist:
	@scripts/install-deps.sh dist
	@mkdir -p dist
	@set -e; for level in $(DIST_LEVELS); do \
		for system in linux windows; do \
			dir=build/dist/$$system-$$level; \
			toolchain=""; suffix=""; \
			if [ $$system = windows ]; then toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake; suffix=.exe; fi; \
			echo "Building dist/norvex-$$system-$$level$$suffix"; \
			cmake -S . -B $$dir $$toolchain -DCMAKE_BUILD_TYPE=Release -DNORVEX_ARCH=$$level -DNORVEX_DIST=ON \
				-DNORVEX_TESTS=OFF -DNORVEX_SYZYGY=OFF --no-warn-unused-cli >/dev/null; \
			cmake --build $$dir -j$$(nproc) --target norvex >/dev/null; \
			cp $$dir/norvex$$suffix dist/norvex-$$system-$$level$$suffix; \
		done; \
	done

dist-check: dist
	@scripts/dist-check

format:
	@clang-format -i $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h')

clean:
	@rm -rf build dist
