# The DOS target: 16-bit .COM programs for a 386 under DOS, compiled with the
# host's g++ (-m16) and linked by GNU ld with no library
# (src/platform/dos/dos_program.cmake).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(WEXAIMGR_TARGET dos)
find_program(CMAKE_CXX_COMPILER NAMES g++)
# There is no library to link the compiler checks' programs with.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# Every DOS compile: 16-bit code of a 386, freestanding, in one segment
# with no relocations, and nothing that needs a run-time library (no unwind
# tables, guarded statics, stack protector, or calls to memset and memcpy
# made up by the optimiser); a 2-byte aligned stack, as DOS keeps it.
set(WEXAIMGR_TARGET_FLAGS
  -m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables
  -fno-threadsafe-statics -fno-stack-protector -fno-tree-loop-distribute-patterns
  -mpreferred-stack-boundary=2)
