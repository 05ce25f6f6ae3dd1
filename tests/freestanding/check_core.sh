#!/usr/bin/env bash
# Compiles the portable core as for DOS (16-bit, freestanding, no exceptions,
# no RTTI: the DOS build's FLAGS, one argument) and links it with no library
# against platform stand-ins: any library symbol the core needs fails the link.
# Usage: check_core.sh SOURCE_DIR WORK_DIR FLAGS CORE_SOURCES...
set -euo pipefail
source_dir=$1; work=$2; read -r -a dos_flags <<< "$3"; shift 3
mkdir -p "$work"
flags=(-std=c++20 "${dos_flags[@]}" -I"$source_dir/src" -Wall -Wextra -Werror)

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
