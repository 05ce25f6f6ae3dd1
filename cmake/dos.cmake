# The DOS target: 16-bit .COM programs for a 386 under DOS, compiled with the
# host's g++ (-m16) and linked by GNU ld with no library
# (src/platform/dos/dos_program.cmake).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(WEXAIMGR_TARGET dos)
find_program(CMAKE_CXX_COMPILER NAMES g++)
# There is no library to link the compiler checks' programs with.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
include(${CMAKE_CURRENT_LIST_DIR}/dos_flags.cmake)
set(WEXAIMGR_TARGET_FLAGS ${WEXAIMGR_DOS_FLAGS})
