# The one set of flags and build types, for every target (posix, windows,
# web, dos). The toolchain file chooses the target; what it adds for its
# machine is in WEXAIMGR_TARGET_FLAGS.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Every program is built optimised for speed (Release), but the DOS program,
# which must fit its 64 KiB segment and is built for size (MinSizeRel, -Os).
# `cmake --install --strip` leaves no debug information in the installed
# host program.
if(NOT CMAKE_BUILD_TYPE)
  if(WEXAIMGR_TARGET STREQUAL "dos")
    set(default_build_type MinSizeRel)
  else()
    set(default_build_type Release)
  endif()
  set(CMAKE_BUILD_TYPE ${default_build_type} CACHE STRING "Build type" FORCE)
endif()

# The warnings that every build compiles with: every program, its tests and
# tools. WEXAIMGR_WERROR turns them into errors.
set(WEXAIMGR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wimplicit-fallthrough)
# GCC notes that passing 32-byte vectors changed its ABI in GCC 4.6, a
# concern of functions called across separately built code; the block
# scan's vector functions are all inlined into its kernels.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND WEXAIMGR_WARNINGS -Wno-psabi)
endif()
if(WEXAIMGR_WERROR)
  list(APPEND WEXAIMGR_WARNINGS -Werror)
endif()

# The programs' own code, the core and every platform layer, on every
# target: no exceptions and no RTTI. The one build with exceptions is the
# core that runs on the host's in-memory test platform (the unit tests, the
# fuzz harnesses and the benchmarks), which ends a run by throwing through
# the core back to its caller.
set(WEXAIMGR_CODE_FLAGS -fno-exceptions -fno-rtti)

# The tests' own code: GCC 12 at -O3 reports overlaps and bounds inside its
# own std::string and std::vector (-Wrestrict, -Warray-bounds, -Wstringop-*
# on inlined copies) where the tests build texts and byte vectors: false
# reports, which -Werror would turn into a failed build.
set(WEXAIMGR_TEST_WARNINGS ${WEXAIMGR_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND WEXAIMGR_TEST_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
    -Wno-stringop-overread)
endif()

# The sanitizers reach only the host targets named here: every finding stops
# the program.
set(WEXAIMGR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer)
function(wexaimgr_sanitize target)
  if(WEXAIMGR_SANITIZE)
    target_compile_options(${target} PRIVATE ${WEXAIMGR_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${WEXAIMGR_SANITIZER_FLAGS})
  endif()
endfunction()
