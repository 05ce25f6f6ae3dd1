# The two commands of the project: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?=
ifeq ($(WERROR),1)
CMAKE_FLAGS += -DWEXAIMGR_WERROR=ON
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RUN_DIR = $(BUILD)/run
DOS_BUILD ?= build-dos
WIN_BUILD ?= build-win

.PHONY: all configure run test clean dos windows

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

# The Windows console program, build-win/WEXAIMGR.EXE, cross-compiled from
# the same core with Debian's mingw-w64 g++ and linked statically.
windows:
	cmake -S src/platform/windows -B $(WIN_BUILD) \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(WIN_BUILD) -j $(JOBS)
	@ls -l $(WIN_BUILD)/WEXAIMGR.EXE

clean:
	rm -rf $(BUILD) $(DOS_BUILD) $(WIN_BUILD)
