# Every compile for DOS, by the DOS target (cmake/dos.cmake) and the host's
# freestanding check of the core: 16-bit code of a 386, freestanding, in one
# segment with no relocations, and nothing that needs a run-time library (no
# unwind tables, guarded statics, stack protector, or calls to memset and
# memcpy made up by the optimiser); a 2-byte aligned stack, as DOS keeps it.
set(WEXAIMGR_DOS_FLAGS
  -m16 -march=i386 -ffreestanding -fno-pic -fno-asynchronous-unwind-tables
  -fno-threadsafe-statics -fno-stack-protector -fno-tree-loop-distribute-patterns
  -mpreferred-stack-boundary=2 -DWEXAIMGR_DOS)
