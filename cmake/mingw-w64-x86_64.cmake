# The Windows target: the console program for 64-bit Windows, cross-compiled
# with Debian's mingw-w64 (g++-mingw-w64-x86-64).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WEXAIMGR_TARGET windows)
set(WEXAIMGR_MINGW_PREFIX x86_64-w64-mingw32)
# The win32 thread model: the program needs no POSIX threads library.
find_program(CMAKE_CXX_COMPILER NAMES ${WEXAIMGR_MINGW_PREFIX}-g++-win32 ${WEXAIMGR_MINGW_PREFIX}-g++)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "No ${WEXAIMGR_MINGW_PREFIX}-g++: install Debian's g++-mingw-w64-x86-64")
endif()
find_program(CMAKE_RC_COMPILER NAMES ${WEXAIMGR_MINGW_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${WEXAIMGR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
