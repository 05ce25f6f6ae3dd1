# The two commands of the project: `make run` and `make test`.
#
#   make            builds build/wexaimgr (the program alone)
#   make run        builds it and runs it on the bundled sample
#   make test       installs what the tests need, builds everything, runs every test
#   make bench      builds the benchmarks (bench/README.md says how to run them)
#   make install PREFIX=DIR   installs the program (stripped) and its manual page
#   make dos        builds build-dos/WEXAIMGR.COM
#   make dos-bench  times it in DOSBox
#   make windows    builds build-win/WEXAIMGR.EXE
#   make web        builds build-web/index.html, the page
#   make sanitize   the host program and its tests under ASan and UBSan
#   make fuzz       the libFuzzer harnesses, FUZZ_SECONDS each
#   make dist       the release packages in dist/, with SHA256SUMS
#   make dist-check each package tested as installed; two builds compared
#   make mutants    the block scan's tests against each planted fault of tests/scan_mutants.txt
#   make format-check  fails naming each source of src/ and tests/ that clang-format would change
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DWEXAIMGR_WERROR=ON
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR = $(BUILD)/run
DOS_BUILD ?= build-dos
PREFIX ?= /usr/local
WIN_BUILD ?= build-win
WEB_BUILD ?= build-web
# The flags of the last configure that finished. A configure that failed
# leaves none, and changed flags differ from them: either way the next make
# configures the tree anew instead of building a stale one.
STAMP = $(BUILD)/.configured-with

# make prints what is built and what came of it, never the folders it enters
# (CMake's makefiles run make in make); the flag reaches every make below.
MAKEFLAGS += --no-print-directory
# Under `make -jN` the builds take their job slots from this make (the + of
# their recipes hands them its jobserver); otherwise each takes JOBS. Known
# only as a recipe runs, so expanded there.
BUILD_JOBS = $(if $(findstring jobserver,$(MAKEFLAGS)),,-j $(JOBS))

# Every target is the one CMake project at the top, built with the target's
# toolchain file (cmake/) in a folder of its own. A folder configured from
# another source folder (an earlier layout of the tree) is configured anew.
# $(call configure_target,FOLDER,TOOLCHAIN,OPTIONS)
define configure_target
	@grep -qsx 'CMAKE_HOME_DIRECTORY:INTERNAL=$(CURDIR)' $(1)/CMakeCache.txt || \
	  rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles
	cmake -S . -B $(1) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/$(2) $(3) $(CMAKE_FLAGS)
endef

.PHONY: all configure deps run test bench install dos dos-bench windows web sanitize fuzz \
  mutants dist dist-check format-check clean

all: configure
	+cmake --build $(BUILD) --target wexaimgr $(BUILD_JOBS)

deps:
	@tools/install-deps build

configure: deps
	@flags='$(strip $(CMAKE_FLAGS))'; \
	if [ ! -f $(BUILD)/CMakeCache.txt ] || [ ! -f $(STAMP) ] || [ "$$(cat $(STAMP))" != "$$flags" ]; then \
	  rm -f $(BUILD)/CMakeCache.txt $(STAMP); \
	  cmake -S . -B $(BUILD) $$flags && echo "$$flags" > $(STAMP); \
	fi

# Extracts the bundled sample in a scratch folder, never in the source tree.
run: all
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	cp examples/SPOT.PET $(RUN_DIR)/
	cd $(RUN_DIR) && ../wexaimgr SPOT.PET
	@echo "Written in $(RUN_DIR):" && ls -l $(RUN_DIR)

# The tests at real terminals, Wine's console and DOSBox go by the clock; on a
# loaded machine one may miss a key it typed. A test gets up to three tries:
# a real fault fails all three.
CTEST_REPEAT ?= --repeat until-pass:3

# Turns an option on in the configured tree; a failure forgets the configure.
define enable
	@cmake -S . -B $(BUILD) $(1) >/dev/null || { rm -f $(STAMP); exit 1; }
endef

test: configure
	@tools/install-deps test
	$(call enable,-DWEXAIMGR_TESTS=ON)
	+cmake --build $(BUILD) $(BUILD_JOBS)
	@rm -f $(BUILD)/test-results.xml
	@status=0; ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) $(CTEST_REPEAT) \
	  --output-junit test-results.xml || status=$$?; \
	python3 tools/test_summary.py $(BUILD)/test-results.xml || status=1; \
	exit $$status

bench: configure
	@tools/install-deps bench
	$(call enable,-DWEXAIMGR_TESTS=ON -DWEXAIMGR_BENCH=ON)
	+cmake --build $(BUILD) --target wexaimgr wexaimgr_bench wexaimgr_scan_alone \
	  $(BUILD_JOBS)

install: all
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The DOS program, build-dos/WEXAIMGR.COM, built with g++ -m16 from the same
# core (cmake/dos.cmake); the link refuses a program that does not fit its
# 64 KiB segment, and the build one whose deepest call path overruns its stack.
# For dos-bench (whose value of DOS_BENCH its prerequisite takes), the
# benchmark's tools of bench/dos/ beside it.
DOS_BENCH = OFF
dos-bench: DOS_BENCH = ON
dos:
	@tools/install-deps dos
	$(call configure_target,$(DOS_BUILD),dos.cmake,-DWEXAIMGR_BENCH=$(DOS_BENCH))
	+cmake --build $(DOS_BUILD) $(BUILD_JOBS)
	@cmake -DCOM=$(DOS_BUILD)/WEXAIMGR.COM -DELF=$(DOS_BUILD)/WEXAIMGR.COM.elf \
	  -P src/platform/dos/report_com.cmake

# Times the DOS program in DOSBox at a fixed cycle count, in emulated time,
# beside a bare block reader (bench/README.md has the figures).
dos-bench: dos
	bench/dos_bench.py --dos-dir $(DOS_BUILD)

# The Windows console program, build-win/WEXAIMGR.EXE, cross-compiled from
# the same core with Debian's mingw-w64 g++ and linked statically.
windows:
	@tools/install-deps windows
	$(call configure_target,$(WIN_BUILD),mingw-w64-x86_64.cmake)
	+cmake --build $(WIN_BUILD) $(BUILD_JOBS)
	@ls -l $(WIN_BUILD)/WEXAIMGR.EXE

# The page, build-web/index.html (one file that holds everything it needs),
# and beside it build-web/wexaimgr.js, the program as an Emscripten module
# with WebAssembly SIMD, and wexaimgr-portable.js, the same without.
# Emscripten's optimiser finds acorn through NODE_PATH where node is not
# Debian's own.
web:
	@tools/install-deps web
	$(call configure_target,$(WEB_BUILD),emscripten.cmake)
	+NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) $(BUILD_JOBS)
	@ls -l $(WEB_BUILD)/index.html

# The host program and its host and unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and every test that runs them. The DOS program
# is not built this way: its tests are left out here, and so is the budget of
# system calls, which the sanitizers' own reads overrun.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize:
	@tools/install-deps test
	cmake -S . -B $(SANITIZE_BUILD) -DWEXAIMGR_TESTS=ON -DWEXAIMGR_SANITIZE=ON $(CMAKE_FLAGS)
	+cmake --build $(SANITIZE_BUILD) $(BUILD_JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) $(CTEST_REPEAT) -E '^(dos_|windows_|e2e_system_calls$$)'

# The libFuzzer harnesses, built with clang in their own folder, each run for
# FUZZ_SECONDS on its seed corpus; not part of make test or CI. New inputs go
# to $(FUZZ_BUILD)/corpus/NAME, findings to $(FUZZ_BUILD)/findings/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	@tools/install-deps test
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DWEXAIMGR_TESTS=ON -DWEXAIMGR_FUZZ=ON
	+cmake --build $(FUZZ_BUILD) $(BUILD_JOBS) --target wexaimgr_fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD)

# The release packages in dist/, named from CMake's project version
# (packaging/make_dist.sh says what each holds). The programs are built in
# build-dist/ with flags of their own; the same commit gives the same bytes.
dist:
	@tools/install-deps dist
	+JOBS=$(JOBS) packaging/make_dist.sh

# Each package of dist/ installed or unpacked as a person would and run on
# the sample, against the host program's pictures; then two builds from
# fresh clones of the last commit, compared byte for byte.
# Debian's own python3 is the one its python3-selenium serves.
DIST_PYTHON ?= $(firstword $(wildcard /usr/bin/python3) python3)
dist-check: all dist
	$(DIST_PYTHON) tests/dist/test_installed.py
	+JOBS=$(JOBS) tests/dist/check_reproducible.sh

# Plants each small fault of tests/scan_mutants.txt, one at a time, in a copy
# of the tree and runs the block scan's tests there: each must fail on it.
# Not part of make test (a build for each fault).
mutants:
	@tools/install-deps test
	JOBS=$(JOBS) python3 tools/mutants.py

# clang-format 14 over src/ and tests/ with the repo's .clang-format; fails
# naming each file it would change. make test runs it too (format_check).
format-check:
	@python3 tools/check_format.py; status=$$?; \
	if [ $$status = 77 ]; then exit 1; fi; exit $$status

clean:
	rm -rf $(BUILD) $(DOS_BUILD) $(WIN_BUILD) $(WEB_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) build-dist \
	  dist
