#!/usr/bin/env bash
# Builds the packages twice from the last commit and compares them byte for
# byte (make dist-check). The two builds differ in all a release build may
# meet: a full clone and a shallow one (git clone --depth 1), folders at
# different depths, a later time, another time zone, umask and locale. Their
# SHA256SUMS must be the same and check out. Where they differ, diffoscope
# says why, in build-dist/reproducible/NAME.diff.txt. Then reprotest builds
# twice more, varying what it can here.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
report=$source_dir/build-dist/reproducible
commit=$(git -C "$source_dir" rev-parse HEAD)
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
  echo "check_reproducible: note: uncommitted changes are not built; this checks $commit"
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/wexa-reproducible-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
rm -rf "$report" && mkdir -p "$report"

first=$scratch/a/wexaimgr
second=$scratch/b/a/much/deeper/folder/wexaimgr-$commit
git clone -q --no-checkout "file://$source_dir" "$first"
git clone -q --no-checkout --depth 1 "file://$source_dir" "$second"
for clone in "$first" "$second"; do
  if ! git -C "$clone" checkout -q --detach "$commit" 2>/dev/null; then
    git -C "$clone" fetch -q --depth 1 origin "$commit"
    git -C "$clone" checkout -q --detach "$commit"
  fi
done

# One `make dist` in a clone, under its own environment.
build() { # clone umask TZ LC_ALL
  echo "check_reproducible: make dist in $1 (umask $2, TZ=$3, LC_ALL=$4)"
  if ! (cd "$1" && umask "$2" && env -u SOURCE_DATE_EPOCH TZ="$3" LC_ALL="$4" \
        make dist JOBS="${JOBS:-2}") > "$report/$(basename "$1").log" 2>&1; then
    tail -n 30 "$report/$(basename "$1").log"
    echo "check_reproducible: make dist failed in $1" >&2
    exit 1
  fi
}
build "$first" 022 UTC C
sleep 2
build "$second" 077 Pacific/Chatham C.UTF-8

status=0
for clone in "$first" "$second"; do
  (cd "$clone/dist" && sha256sum --quiet -c SHA256SUMS) || status=1
done
if cmp -s "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS"; then
  echo "check_reproducible: both builds gave the same bytes:"
  cat "$first/dist/SHA256SUMS"
  # The tree's own dist/, built on what build-dist/ kept, is the same too
  # when it was made from this commit.
  if [ "$(cat "$source_dir/build-dist/dist-commit" 2>/dev/null)" = "$commit" ] &&
     [ -f "$source_dir/dist/SHA256SUMS" ]; then
    if cmp -s "$source_dir/dist/SHA256SUMS" "$first/dist/SHA256SUMS"; then
      echo "check_reproducible: and so does the tree's dist/"
    else
      status=1
      echo "check_reproducible: the tree's dist/ differs from the fresh builds':"
      diff "$source_dir/dist/SHA256SUMS" "$first/dist/SHA256SUMS" || true
    fi
  fi
else
  status=1
  echo "check_reproducible: the two builds differ:"
  diff "$first/dist/SHA256SUMS" "$second/dist/SHA256SUMS" || true
  for path in "$first"/dist/wexaimgr*; do
    name=$(basename "$path")
    if ! cmp -s "$path" "$second/dist/$name"; then
      diffoscope --text "$report/$name.diff.txt" "$path" "$second/dist/$name" >/dev/null || true
      echo "--- diffoscope on $name (all of it in $report/$name.diff.txt):"
      head -n 40 "$report/$name.diff.txt"
    fi
  done
fi

# reprotest varies still more in a copy of the first clone: the kernel's
# name and personality, the environment, HOME, PATH, the number of
# processors. Left alone: the file order (disorderfs) and a faked clock
# (faketime), which need packages of their own, and the user and host
# name, which need a prepared machine.
if [ $status = 0 ]; then
  echo "check_reproducible: reprotest in $first"
  if (cd "$first" && rm -rf dist build-dist build-web &&
      reprotest --vary=-fileordering,-time,-user_group,-domain_host \
        "make dist JOBS=${JOBS:-2}" 'dist/*') > "$report/reprotest.log" 2>&1; then
    echo "check_reproducible: reprotest found no difference"
  else
    status=1
    tail -n 40 "$report/reprotest.log"
    echo "check_reproducible: reprotest failed or found a difference (all of it in $report/reprotest.log)"
  fi
fi
exit $status
