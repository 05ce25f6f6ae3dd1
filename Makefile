# The two commands of the project: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DWEXAIMGR_WERROR=ON
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR = $(BUILD)/run
DOS_BUILD ?= build-dos

.PHONY: all configure run test clean dos dos-bench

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

# Times the DOS program in DOSBox at a fixed cycle count, in emulated time,
# beside a bare block reader (bench/README.md has the figures).
dos-bench: dos
	bench/dos_bench.py --dos-dir $(DOS_BUILD)

clean:
	rm -rf $(BUILD) $(DOS_BUILD)
