# Cross-compiling for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu.
# Programs built with it run here under qemu-user (qemu-aarch64), which is
# the emulator CMake runs them through; a static program needs nothing
# more, a dynamic one finds its libraries under /usr/aarch64-linux-gnu.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WEXAIMGR_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${WEXAIMGR_CROSS_PREFIX}-g++)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "No ${WEXAIMGR_CROSS_PREFIX}-g++: install Debian's g++-aarch64-linux-gnu")
endif()
find_program(CMAKE_STRIP NAMES ${WEXAIMGR_CROSS_PREFIX}-strip)
find_program(WEXAIMGR_QEMU_AARCH64 NAMES qemu-aarch64 qemu-aarch64-static)
if(WEXAIMGR_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WEXAIMGR_QEMU_AARCH64} -L /usr/${WEXAIMGR_CROSS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${WEXAIMGR_CROSS_PREFIX} /usr/lib/${WEXAIMGR_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
