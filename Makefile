# Norvex: set-up, build, run and test.
#   make run    install what is missing, build the engine and start it (with nothing changed it
#               neither configures, compiles nor links)
#   make test   install what is missing, build and run every test
#   make bench  build the engine and run the benchmark
#   make EXE=path   build the engine and copy it to path (for distributed testing workers)
#   make debug  the tests in a debug build (assertions on), without those labelled slow
#   make sanitize / make tsan   the tests under the address and undefined-behaviour sanitizers /
#               the thread sanitizer on the multi-threaded searches
#   make format / make format-check   reformat the sources / list those that are not formatted
#   make dist   the binaries to hand out, in dist/: Linux and Windows x86-64 at two CPU levels,
#               with Fathom (local Syzygy tables) compiled in from Debian's source package
#   make dist-check   make dist, then scripts/dist-check on them (the Windows ones under wine)
#   make tune   the tuning build in build/tune: the search's constants as UCI options (scripts/spsa)
#   make tune-check   the tuning build at its defaults searches as the release build does

MAKEFLAGS += --no-print-directory

BUILD ?= build/release
BUILD_TYPE ?= Release
CMAKE_FLAGS ?=
# Extra ctest arguments, e.g. CTEST_FLAGS="-LE slow" to leave out the slow cases.
CTEST_FLAGS ?=

# The CPU levels of make dist: x86-64-v2 (popcnt, SSE4.2) and x86-64-v3 (AVX2, BMI2).
DIST_LEVELS ?= x86-64-v2 x86-64-v3
# The version of Debian's Fathom source package that make dist compiles into its binaries.
FATHOM_VERSION = 1.0+git.20190811.97fb5c-1

# The sources clang-format keeps in shape.
FORMAT_FILES = $$(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'fuzz/*.cpp' 'fuzz/*.h' \
	'bench/*.cpp' 'scripts/*.cpp' 'trainer/*.cpp' 'trainer/*.h')

.PHONY: all deps configure build engine run test bench clean debug sanitize tsan fuzz format format-check \
	dist dist-check tune tune-check

ifdef EXE
all: engine
	@cp $(BUILD)/norvex $(EXE)
else
all: build
endif

deps:
	@scripts/install-deps

# Configures the build folder when it was not configured yet or CMake's own files changed since;
# only then are the required packages checked. `make configure` configures again (CMAKE_FLAGS).
# A new build folder uses Ninja (a build with nothing to do takes a fraction of a second, against
# seconds with Make); an existing one keeps the generator it was made with.
CONFIGURED = $(BUILD)/.configured
$(CONFIGURED): CMakeLists.txt $(wildcard cmake/*.cmake)
	@scripts/install-deps
	@generator=""; \
	if [ ! -f $(BUILD)/CMakeCache.txt ] && [ -z "$${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then \
		generator="-G Ninja"; fi; \
	cmake -S . -B $(BUILD) $$generator -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null
	@touch $@

configure:
	@rm -f $(CONFIGURED)
	@$(MAKE) --no-print-directory $(CONFIGURED)

# Everything: the engine, the tests and the benchmark programs.
build: $(CONFIGURED)
	@cmake --build $(BUILD) -j$$(nproc)

# The engine alone.
engine: $(CONFIGURED)
	@cmake --build $(BUILD) -j$$(nproc) --target norvex

run: engine
	@$(BUILD)/norvex

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$$(nproc) $(CTEST_FLAGS)

bench: engine
	@$(BUILD)/norvex bench

# Deep perft and the like (label slow) take minutes unoptimised and are left out here.
debug:
	@$(MAKE) test BUILD=build/debug BUILD_TYPE=Debug CTEST_FLAGS="-LE slow"

sanitize:
	@$(MAKE) test BUILD=build/sanitize BUILD_TYPE=Sanitize CTEST_FLAGS="-LE slow"

# The thread sanitizer on the searches with several threads and on the input read during a search.
tsan:
	@$(MAKE) --no-print-directory build/tsan/.configured BUILD=build/tsan BUILD_TYPE=Tsan
	@cmake --build build/tsan -j$$(nproc) --target norvex norvex_engine_tests norvex_app_tests
	@cd build/tsan && TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./norvex_engine_tests --gtest_filter='Threads.*' \
		&& TSAN_OPTIONS="halt_on_error=1 exitcode=66" ./norvex_app_tests --gtest_filter='Uci.*'

# The tuning build: the search's constants become UCI spin options for scripts/spsa.
tune:
	@$(MAKE) --no-print-directory build/tune/.configured BUILD=build/tune \
		CMAKE_FLAGS="-DNORVEX_TUNE=ON -DNORVEX_TESTS=OFF"
	@cmake --build build/tune -j$$(nproc) --target norvex

tune-check: tune engine
	@release=$$($(BUILD)/norvex bench 2>/dev/null | tail -1 | cut -d' ' -f1); \
	tuned=$$(build/tune/norvex bench 2>/dev/null | tail -1 | cut -d' ' -f1); \
	options=$$(printf 'uci\nquit\n' | build/tune/norvex | grep -c 'type spin'); \
	echo "tune-check: release bench $$release, tuning build $$tuned, $$options spin options"; \
	[ -n "$$release" ] && [ "$$release" = "$$tuned" ] && [ "$$options" -gt 20 ]

# The libFuzzer targets (clang), in build/fuzz; scripts/fuzz runs them.
fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_CXX_COMPILER=clang++ -DNORVEX_FUZZ=ON \
		-DNORVEX_TESTS=OFF >/dev/null
	@cmake --build build/fuzz -j$$(nproc) --target norvex_fuzz
# Each level in a build folder of its own, without the tests; the Windows ones cross-compiled.
# Local Syzygy tables in every binary: Fathom compiled in from Debian's source package (see
# scripts/fathom-source), since Debian's library is a shared one that users' systems lack.
dist:
	@scripts/install-deps dist
	@scripts/fathom-source $(FATHOM_VERSION) build/dist/fathom
	@mkdir -p dist
	@set -e; for level in $(DIST_LEVELS); do \
		for system in linux windows; do \
			dir=build/dist/$$system-$$level; \
			toolchain=""; suffix=""; \
			if [ $$system = windows ]; then toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake; suffix=.exe; fi; \
			echo "Building dist/norvex-$$system-$$level$$suffix"; \
			cmake -S . -B $$dir $$toolchain -DCMAKE_BUILD_TYPE=Release -DNORVEX_ARCH=$$level -DNORVEX_DIST=ON \
				-DNORVEX_TESTS=OFF -DNORVEX_SYZYGY=ON -DNORVEX_FATHOM_SOURCE=$(CURDIR)/build/dist/fathom/src \
				-DNORVEX_WERROR=OFF --no-warn-unused-cli >/dev/null; \
			cmake --build $$dir -j$$(nproc) --target norvex >/dev/null; \
			cp $$dir/norvex$$suffix dist/norvex-$$system-$$level$$suffix; \
		done; \
	done

dist-check: dist
	@scripts/dist-check

# clang-format 14, as pinned in .clang-format.
format:
	@clang-format -i $(FORMAT_FILES)

format-check:
	@bad=$$(clang-format --dry-run $(FORMAT_FILES) 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: .*/\1/p' \
		| sort -u); \
	if [ -n "$$bad" ]; then echo "Not formatted (make format):"; echo "$$bad"; exit 1; fi

clean:
	@rm -rf build dist
