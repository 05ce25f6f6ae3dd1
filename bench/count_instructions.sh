#!/usr/bin/env bash
# The block scan's instructions per byte on 64-bit ARM, under qemu-aarch64:
# each instruction its own translated block (-singlestep), never chained
# (nochain), so that the exec log has one line for each instruction run.
# A run without the scan is taken from a run with one scan of 256 KiB.
#
#   bench/count_instructions.sh DIR   DIR: tests/cross_scan of the project built for
#     aarch64 with WEXAIMGR_SCAN_TESTS_ONLY (make test leaves one in
#     build/tests/aarch64/cross_scan/tests/cross_scan)
set -euo pipefail
dir=${1:?usage: count_instructions.sh BUILD_DIR}
count() { # program shape scans
  qemu-aarch64 -singlestep -d exec,nochain -D /dev/stdout "$1" "$2" "$3" | grep -c '^Trace'
}
printf '%-24s %12s %12s\n' "bytes" "NEON" "portable"
for shape in 0 1 2 3 4; do
  name=$(qemu-aarch64 "$dir/wexaimgr_scan_instructions_portable" "$shape" 0)
  line=()
  for kernel in vector portable; do
    program=$dir/wexaimgr_scan_instructions_$kernel
    with=$(count "$program" "$shape" 1)
    without=$(count "$program" "$shape" 0)
    line+=("$(echo "scale=3; ($with - $without) / 262144" | bc)")
  done
  printf '%-24s %12s %12s\n' "${name%%:*}" "${line[@]}"
done
