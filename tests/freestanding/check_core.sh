#!/usr/bin/env bash
# Compiles the portable core as for DOS (16-bit, freestanding, no exceptions,
# no RTTI) and links it with no library against platform stand-ins: any
# library symbol the core needs fails the link.
# Usage: check_core.sh SOURCE_DIR WORK_DIR CORE_SOURCES...
set -euo pipefail
source_dir=$1; work=$2; shift 2
mkdir -p "$work"
flags=(-std=c++20 -m16 -Os -ffreestanding -fno-exceptions -fno-rtti -fno-pic
       -fno-asynchronous-unwind-tables -fno-threadsafe-statics -fno-stack-protector
       -fno-tree-loop-distribute-patterns -DWEXAIMGR_DOS -I"$source_dir/src"
       -Wall -Wextra -Werror)

if ! echo '#include <cstdint>' | g++ "${flags[@]}" -x c++ -fsyntax-only - 2>/dev/null; then
  echo "SKIP: g++ cannot compile for -m16 here (Debian's g++-multilib is missing)"
  exit 77
fi

objects=()
for source in "$@" tests/freestanding/platform_stubs.cpp; do
  object="$work/$(basename "$source" .cpp).o"
  g++ "${flags[@]}" -c "$source_dir/$source" -o "$object"
  objects+=("$object")
done
g++ -m16 -nostdlib -static -no-pie -Wl,--fatal-warnings -Wl,--no-warn-rwx-segments -Wl,--build-id=none -Wl,-T,"$source_dir/tests/freestanding/core.ld" -o "$work/core.elf" "${objects[@]}"
echo "The core links freestanding for -m16: $(size "$work/core.elf" | tail -1 | awk '{print $1 + $2 + $3}') bytes"
