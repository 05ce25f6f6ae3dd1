# The two commands of the project: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DWEXAIMGR_WERROR=ON
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR = $(BUILD)/run
DOS_BUILD ?= build-dos

.PHONY: all configure run test clean dos sanitize fuzz

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ -n "$(CMAKE_FLAGS)" ]; then \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS); fi

# Extracts the bundled sample in a scratch folder, never in the source tree.
run: all
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	cp examples/SPOT.PET $(RUN_DIR)/
	cd $(RUN_DIR) && ../wexaimgr SPOT.PET
	@echo "Written in $(RUN_DIR):" && ls -l $(RUN_DIR)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The DOS program, build-dos/WEXAIMGR.COM, built with g++ -m16 from the same
# core; the link refuses a program that does not fit its 64 KiB segment.
dos:
	cmake -S src/platform/dos -B $(DOS_BUILD) $(CMAKE_FLAGS)
	cmake --build $(DOS_BUILD) -j $(JOBS)
	@cmake -DCOM=$(DOS_BUILD)/WEXAIMGR.COM -DELF=$(DOS_BUILD)/WEXAIMGR.COM.elf \
	  -P src/platform/dos/report_com.cmake

# The host program and its host and unit tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and every test that runs them. The DOS program
# is not built this way: its tests are left out here, and so is the budget of
# system calls, which the sanitizers' own reads overrun.
SANITIZE_BUILD ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=abort_on_error=0:detect_leaks=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) -DWEXAIMGR_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	$(SANITIZE_ENV) ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -E '^(dos_|e2e_system_calls$$)'

# The libFuzzer harnesses, built with clang in their own folder, each run for
# FUZZ_SECONDS on its seed corpus; not part of make test or CI. New inputs go
# to $(FUZZ_BUILD)/corpus/NAME, findings to $(FUZZ_BUILD)/findings/.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
fuzz:
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DWEXAIMGR_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target wexaimgr_fuzzers
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash tests/fuzz/run_fuzzers.sh $(FUZZ_BUILD)

clean:
	rm -rf $(BUILD) $(DOS_BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
