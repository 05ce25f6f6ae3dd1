#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build for FUZZ_SECONDS on its seed
# corpus. New inputs go to BUILD/corpus/NAME, findings to BUILD/findings/.
# Exits non-zero when any harness found an input that breaks its property.
set -u
build=${1:?usage: run_fuzzers.sh BUILD_FOLDER}
seconds=${FUZZ_SECONDS:-60}
here=$(cd "$(dirname "$0")" && pwd)
failed=0
mkdir -p "$build/findings"
for seeds in "$here"/corpus/*/; do
  name=$(basename "$seeds")
  program="$build/tests/fuzz/fuzz_$name"
  if [ ! -x "$program" ]; then
    echo "fuzz_$name: not built, skipped"
    continue
  fi
  mkdir -p "$build/corpus/$name"
  echo "fuzz_$name: ${seconds}s"
  if ! "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" "$build/corpus/$name" "$seeds" \
      >"$build/findings/$name.log" 2>&1; then
    echo "fuzz_$name: FOUND an input, see $build/findings/$name.log"
    failed=1
  else
    tail -n 12 "$build/findings/$name.log" | grep -E "stat::number_of_executed_units|cov:" | tail -n 2
  fi
done
exit $failed
