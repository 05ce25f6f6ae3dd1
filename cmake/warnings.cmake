# The one list of warnings that every build compiles with: the host program,
# its tests, the Windows program and the DOS program. WEXAIMGR_WERROR turns
# them into errors.
set(WEXAIMGR_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wimplicit-fallthrough)
if(WEXAIMGR_WERROR)
  list(APPEND WEXAIMGR_WARNINGS -Werror)
endif()

# The tests' own code: GCC 12 at -O3 reports overlaps and bounds inside its
# own std::string and std::vector (-Wrestrict, -Warray-bounds, -Wstringop-*
# on inlined copies) where the tests build texts and byte vectors: false
# reports, which -Werror would turn into a failed build.
set(WEXAIMGR_TEST_WARNINGS ${WEXAIMGR_WARNINGS})
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND WEXAIMGR_TEST_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow
    -Wno-stringop-overread)
endif()
