# The DOS program, WEXAIMGR.COM, for the DOS target (cmake/dos.cmake): the
# DOS platform layer and the entry, then the core, linked by
# dos_program.cmake with no library.
include(${CMAKE_CURRENT_LIST_DIR}/dos_program.cmake)

# Whether this g++ compiles for -m16 (Debian's g++-multilib brings the 32-bit
# headers it needs).
set(WEXAIMGR_M16_PROBE "${CMAKE_CURRENT_BINARY_DIR}/m16_probe.cpp")
file(WRITE "${WEXAIMGR_M16_PROBE}" "#include <cstdint>\nuint16_t probe;\n")
execute_process(
  COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 ${WEXAIMGR_TARGET_FLAGS} -fsyntax-only "${WEXAIMGR_M16_PROBE}"
  RESULT_VARIABLE WEXAIMGR_M16_STATUS OUTPUT_QUIET ERROR_QUIET)
if(NOT WEXAIMGR_M16_STATUS EQUAL 0)
  message(FATAL_ERROR "g++ cannot compile for -m16 here: install Debian's g++-multilib")
endif()

# Every DOS object also writes its call graph with its frame sizes (a .ci
# file beside it), which the stack check reads.
list(APPEND WEXAIMGR_TARGET_FLAGS -fcallgraph-info=su)

wexaimgr_add_core(wexaimgr_core OBJECT)

# The platform layer's sources, relative to src/platform/.
set(WEXAIMGR_DOS_SOURCES
  dos/bios_keyboard.cpp
  dos/bios_video.cpp
  dos/critical_error.cpp
  dos/dos_files.cpp
  dos/dos_process.cpp
)
list(TRANSFORM WEXAIMGR_DOS_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/platform/)

# The objects in the order of the sources: the start code first, the core's
# bottom first.
set(WEXAIMGR_DOS_CORE ${wexaimgr_core_LIBRARIES})
list(REVERSE WEXAIMGR_DOS_CORE)
wexaimgr_dos_program(wexaimgr_com ${PROJECT_BINARY_DIR}/WEXAIMGR.COM CHECK_STACK
  ${WEXAIMGR_DOS_BASE_SOURCES} ${WEXAIMGR_DOS_SOURCES} ${PROJECT_SOURCE_DIR}/src/main/dos_main.cpp
  LAYERS ${WEXAIMGR_DOS_CORE})
