#!/usr/bin/env bash
# Builds the release packages into dist/ (`make dist`), named from CMake's
# project version:
#
#   wexaimgr_VERSION_amd64.deb             the Debian package (its program
#                                          linked to the system's libraries)
#   wexaimgr_VERSION_arm64.deb             the same for 64-bit ARM
#   wexaimgr-VERSION-linux-x86_64.tar.gz   the static Linux program
#   wexaimgr-VERSION-linux-aarch64.tar.gz  the same for 64-bit ARM
#   wexaimgr-VERSION-windows-x86_64.zip    WEXAIMGR.EXE for a Windows user
#   wexaimgr-VERSION-dos.zip               WEXAIMGR.COM for a DOS user
#   wexaimgr-VERSION-web.zip               the page, for any browser
#   SHA256SUMS                             over all of them
#
# The same commit gives the same bytes wherever and whenever it is built:
# every time stamp is the last commit's (SOURCE_DATE_EPOCH), the source and
# build folders are mapped out of the programs, no build id is linked, and
# archive entries are sorted, with fixed times, owners and modes.
#
# The ARM programs are cross-compiled with Debian's g++-aarch64-linux-gnu
# (cmake/aarch64-linux-gnu.cmake) against Debian's arm64 terminfo library.
# The programs are built in build-dist/, with flags of their own: the test
# builds (build/, build-dos/, build-win/) are left as they are. The page is
# the one `make web` builds in build-web/: no path or time reaches it.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$source_dir/build-dist
out=$source_dir/dist
jobs=${JOBS:-2}
# The builds print what they build, never the folders their makes enter; run
# by `make -jN dist`, they take their job slots from that make's jobserver.
export MAKEFLAGS="${MAKEFLAGS:-} --no-print-directory"
parallel=(-j "$jobs")
if [[ $MAKEFLAGS == *jobserver* ]]; then
  parallel=()
fi

# The packages, in the order they are made; each is a make_NAME below.
packages=(deb deb_arm64 linux linux_aarch64 windows dos web)
# The Debian package's maintainer, in its control file and changelog.
maintainer="The wexaimgr developers <wexaimgr@users.noreply.c-seed-7fcac2dc.example>"

if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if ! SOURCE_DATE_EPOCH=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null); then
    echo "make_dist: not a git checkout: set SOURCE_DATE_EPOCH to the release's time" >&2
    exit 1
  fi
fi
export SOURCE_DATE_EPOCH
export TZ=UTC LC_ALL=C
umask 022
if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "make_dist: note: the tree has uncommitted changes; the packages hold them" >&2
fi
# The commit the packages are made from, taken with SOURCE_DATE_EPOCH at the
# start ("+" for uncommitted changes), so that a commit made while they are
# built is not taken for theirs.
dist_commit=$({
  git -C "$source_dir" rev-parse HEAD 2>/dev/null || echo unknown
  [ -z "$(git -C "$source_dir" status --porcelain --untracked-files=no 2>/dev/null)" ] || echo +
} | paste -sd '')

# Paths of the source and build folders never reach a program.
map_flags="-ffile-prefix-map=$source_dir/=./"

# Text files for Windows and DOS: the version filled in, CR LF line ends,
# and for DOS the characters in code page 437.
crlf_text() { # source target [charset]
  sed "s/@VERSION@/$version/g; s/\$/\r/" "$1" | iconv -f UTF-8 -t "${3:-ASCII}" > "$2"
}

# Sets every time stamp under a folder to the release's, and plain modes.
settle() {
  find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  find "$1" -type d -exec chmod 0755 {} +
  find "$1" -type f ! -perm -u+x -exec chmod 0644 {} +
  find "$1" -type f -perm -u+x -exec chmod 0755 {} +
}

# A zip of a folder's files, without folder entries or extra fields, in
# sorted order (zip takes the times as local time: TZ is UTC).
zip_folder() { # folder archive
  settle "$1"
  (cd "$1" && find . -type f -printf '%P\n' | sort | zip -X -D -9 -q "$2" -@)
}

# The static Linux program of the tarball, and the Debian package's, linked
# to the system's libraries with Debian's hardening flags; strip_tool is the
# target's strip.
build_linux() { # folder prefix cmake-options...
  local folder=$1 prefix=$2
  shift 2
  cmake -S "$source_dir" -B "$folder" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  cmake --build "$folder" --target wexaimgr "${parallel[@]}"
  rm -rf "$prefix"
  cmake --install "$folder" --prefix "$prefix" --strip >/dev/null
  "${strip_tool:-strip}" --remove-section=.comment --remove-section=.note "$prefix/bin/wexaimgr"
}

# A program of the tarball must need no library.
check_static() { # program
  if readelf -l "$1" | grep -q 'INTERP' || readelf -d "$1" | grep -q 'NEEDED'; then
    echo "make_dist: $1 is not static (is libtinfo.a, of libncurses-dev, there?)" >&2
    exit 1
  fi
}

hardening_flags="-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat"
hardening_links="-Wl,--build-id=none -Wl,-z,relro -Wl,-z,now"

build_programs() {
  # A folder configured from another source folder (an earlier layout of the
  # tree) is configured anew.
  local cache
  for cache in "$build"/*/CMakeCache.txt; do
    if [ -f "$cache" ] && ! grep -qx "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$cache"; then
      rm -rf "$(dirname "$cache")"
    fi
  done
  build_linux "$build/linux" "$build/linux-root" -DCMAKE_CXX_FLAGS="$map_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-Wl,--build-id=none"
  linux_program=$build/linux-root/bin/wexaimgr
  check_static "$linux_program"
  build_linux "$build/debian" "$build/debian-root" -DWEXAIMGR_STATIC=OFF \
    -DCMAKE_CXX_FLAGS="$map_flags $hardening_flags" -DCMAKE_EXE_LINKER_FLAGS="$hardening_links"
  debian_program=$build/debian-root/bin/wexaimgr

  local arm=(-DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/aarch64-linux-gnu.cmake")
  strip_tool=aarch64-linux-gnu-strip build_linux "$build/linux-aarch64" "$build/linux-aarch64-root" \
    "${arm[@]}" -DCMAKE_CXX_FLAGS="$map_flags" -DCMAKE_EXE_LINKER_FLAGS="-Wl,--build-id=none"
  linux_aarch64_program=$build/linux-aarch64-root/bin/wexaimgr
  check_static "$linux_aarch64_program"
  strip_tool=aarch64-linux-gnu-strip build_linux "$build/debian-arm64" "$build/debian-arm64-root" \
    "${arm[@]}" -DWEXAIMGR_STATIC=OFF -DCMAKE_CXX_FLAGS="$map_flags $hardening_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$hardening_links"
  debian_arm64_program=$build/debian-arm64-root/bin/wexaimgr
  version=$(cat "$build/linux/version.txt")

  cmake -S "$source_dir" -B "$build/dos" -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/dos.cmake" \
    -DCMAKE_CXX_FLAGS="$map_flags" >/dev/null
  cmake --build "$build/dos" --target wexaimgr_com "${parallel[@]}"

  cmake -S "$source_dir" -B "$build/windows" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_CXX_FLAGS="$map_flags" -DCMAKE_EXE_LINKER_FLAGS="-Wl,--no-insert-timestamp" >/dev/null
  cmake --build "$build/windows" --target wexaimgr_exe "${parallel[@]}"
}

# The Debian package's dependencies (depends), from the libraries its
# program needs: dpkg-shlibdeps reads them in a source tree's layout, the
# package's files in debian/wexaimgr/ beside debian/control. For arm64 it
# reads the arm64 libraries that dpkg knows (Debian's multiarch), through
# the cross binutils.
debian_depends() { # tree architecture
  printf 'Source: wexaimgr\n\nPackage: wexaimgr\nArchitecture: %s\n' "$2" > "$1/debian/control"
  local found host=()
  if [ "$2" = arm64 ]; then
    host=(env DEB_HOST_ARCH=arm64 DEB_HOST_MULTIARCH=aarch64-linux-gnu
          DEB_HOST_GNU_TYPE=aarch64-linux-gnu)
  fi
  found=$(cd "$1" && "${host[@]}" dpkg-shlibdeps -O debian/wexaimgr/usr/bin/wexaimgr) || exit 1
  rm "$1/debian/control"
  depends=${found#shlibs:Depends=}
  if [ -z "$depends" ] || [ "$depends" = "$found" ]; then
    echo "make_dist: dpkg-shlibdeps found no dependencies of $debian_program" >&2
    exit 1
  fi
}

make_deb_for() { # architecture program
  local architecture=$1 program=$2
  rm -rf "$build/deb"
  local root=$build/deb/debian/wexaimgr
  local doc=$root/usr/share/doc/wexaimgr
  mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/share/man/man1" "$doc"
  cp "$program" "$root/usr/bin/wexaimgr"
  gzip -9n < "$source_dir/man/wexaimgr.1" > "$root/usr/share/man/man1/wexaimgr.1.gz"
  cp "$source_dir/packaging/debian/README" "$doc/README"
  mkdir -p "$doc/examples"
  cp "$source_dir/examples/SPOT.PET" "$doc/examples/"
  {
    cat "$source_dir/packaging/debian/copyright"
    echo
    echo "License: Expat"
    sed -n '/^Permission/,$p' "$source_dir/LICENSE" | sed 's/^$/./; s/^/ /'
  } > "$doc/copyright"
  python3 "$source_dir/packaging/debian_changelog.py" "$source_dir/CHANGELOG.md" "$maintainer" |
    gzip -9n > "$doc/changelog.gz"
  (cd "$root" && find usr -type f | sort | xargs md5sum) > "$root/DEBIAN/md5sums"
  debian_depends "$build/deb" "$architecture"
  local size
  size=$(find "$root/usr" -type f -printf '%s\n' | awk '{ k += int(($1 + 1023) / 1024) } END { print k }')
  sed -e "s/@VERSION@/$version/" -e "s/@MAINTAINER@/$maintainer/" \
    -e "s/@INSTALLED_SIZE@/$size/" -e "s/@DEPENDS@/$depends/" -e "s/@ARCHITECTURE@/$architecture/" \
    "$source_dir/packaging/debian/control" > "$root/DEBIAN/control"
  settle "$root"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$out/wexaimgr_${version}_$architecture.deb" >/dev/null
}

# The Debian source package and version a static library came from.
library_version() { # file-of-the-library
  local package
  package=$(dpkg-query -S "$(readlink -f "$1")" | head -n 1 | cut -d: -f1)
  dpkg-query -W -f='${source:Package} ${source:Version}' "$package"
}

# The libraries linked into the static program, each with its licence, and
# the program's objects with the command that links them again, as the GNU
# LGPL asks of a program that holds the GNU C Library.
linux_licences() { # folder build-folder compiler
  local licences=$1/LICENSES relink=$1/relink
  local cxx=$3
  mkdir -p "$licences" "$relink"
  sed -e "s/@DEBIAN@/$(cat /etc/debian_version)/" \
    -e "s/@GLIBC@/$(library_version "$($cxx -print-file-name=libc.a)")/" \
    -e "s/@GCC@/$(library_version "$($cxx -print-file-name=libstdc++.a)")/" \
    -e "s/@NCURSES@/$(library_version "$($cxx -print-file-name=libtinfo.a)")/" \
    "$source_dir/packaging/linux/LIBRARIES.TXT" > "$licences/README.TXT"
  cp /usr/share/doc/libc6/copyright "$licences/glibc.copyright"
  cp /usr/share/doc/libstdc++6/copyright "$licences/gcc.copyright"
  cp /usr/share/doc/libtinfo6/copyright "$licences/ncurses.copyright"
  cp /usr/share/common-licenses/LGPL-2.1 /usr/share/common-licenses/GPL-3 "$licences/"
  # The objects and archives of the program's own link, in its order; the
  # terminfo library is the machine's.
  local link objects=() word
  link=$(cat "$2/CMakeFiles/wexaimgr.dir/link.txt")
  for word in $link; do
    case $word in
      /*) ;;
      *.o | *.a)
        cp "$2/$word" "$relink/"
        objects+=("$(basename "$word")") ;;
    esac
  done
  {
    echo '#!/bin/sh'
    echo '# Links wexaimgr again from the objects beside this script, statically,'
    echo '# with the C library, C++ library and libtinfo the compiler finds, or'
    echo '# those that LDFLAGS names (-L folder), into ./wexaimgr; CXX names another'
    echo '# compiler (aarch64-linux-gnu-g++ to link the ARM program elsewhere).'
    echo 'set -e'
    echo 'cd "$(dirname "$0")"'
    echo "\${CXX:-g++} -static-pie \$LDFLAGS -o wexaimgr ${objects[*]} -l:libtinfo.a"
    echo 'echo "relink.sh: wrote $(pwd)/wexaimgr"'
  } > "$relink/relink.sh"
  chmod 0755 "$relink/relink.sh"
}

make_deb() {
  make_deb_for amd64 "$debian_program"
}

make_deb_arm64() {
  make_deb_for arm64 "$debian_arm64_program"
}

make_linux_for() { # machine program build-folder compiler
  local name=wexaimgr-$version-linux-$1
  local stage=$build/linux-tar
  rm -rf "$stage" && mkdir -p "$stage/$name"
  cp "$2" "$source_dir/man/wexaimgr.1" "$source_dir/examples/SPOT.PET" \
    "$source_dir/LICENSE" "$stage/$name/"
  local machine_name=x86-64
  [ "$1" = aarch64 ] && machine_name="64-bit ARM"
  sed "s/@VERSION@/$version/g; s/@MACHINE@/$1/g; s/@MACHINE_NAME@/$machine_name/g" \
    "$source_dir/packaging/linux/README.TXT" > "$stage/$name/README.TXT"
  linux_licences "$stage/$name" "$3" "$4"
  settle "$stage"
  tar -C "$stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
    --numeric-owner --format=gnu -cf - "$name" | gzip -9n > "$out/$name.tar.gz"
}

make_linux() {
  make_linux_for x86_64 "$linux_program" "$build/linux" "${CXX:-g++}"
}

make_linux_aarch64() {
  make_linux_for aarch64 "$linux_aarch64_program" "$build/linux-aarch64" aarch64-linux-gnu-g++
}

make_windows() {
  local stage=$build/windows-zip
  rm -rf "$stage" && mkdir -p "$stage"
  cp "$build/windows/WEXAIMGR.EXE" "$source_dir/examples/SPOT.PET" "$stage/"
  crlf_text "$source_dir/packaging/windows/README.TXT" "$stage/README.TXT"
  crlf_text "$source_dir/LICENSE" "$stage/LICENSE.TXT"
  zip_folder "$stage" "$out/wexaimgr-$version-windows-x86_64.zip"
}

make_dos() {
  local stage=$build/dos-zip
  rm -rf "$stage" && mkdir -p "$stage"
  cp "$build/dos/WEXAIMGR.COM" "$source_dir/examples/SPOT.PET" "$stage/"
  crlf_text "$source_dir/packaging/dos/README.TXT" "$stage/README.TXT" CP437
  crlf_text "$source_dir/LICENSE" "$stage/LICENSE.TXT" CP437
  sed "s/@DATE@/$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)/" \
    "$source_dir/packaging/dos/WEXAIMGR.LSM" > "$stage/WEXAIMGR.LSM.utf8"
  crlf_text "$stage/WEXAIMGR.LSM.utf8" "$stage/WEXAIMGR.LSM" CP437
  rm "$stage/WEXAIMGR.LSM.utf8"
  zip_folder "$stage" "$out/wexaimgr-$version-dos.zip"
}

# The browser build's page (`make web`, in build-web/): index.html holds the
# whole page, the program inside it; it goes with the licence, in a folder.
make_web() {
  make -C "$source_dir" web JOBS="$jobs" >/dev/null
  local name=wexaimgr-$version-web
  local stage=$build/web-zip
  rm -rf "$stage" && mkdir -p "$stage/$name"
  cp "$source_dir/build-web/index.html" "$stage/$name/"
  cp "$source_dir/LICENSE" "$stage/$name/LICENSE.TXT"
  cp "$source_dir/examples/SPOT.PET" "$stage/$name/"
  zip_folder "$stage" "$out/$name.zip"
}

build_programs
rm -rf "$out" && mkdir -p "$out"
for package in "${packages[@]}"; do
  "make_$package"
done
(cd "$out" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | sort |
  xargs sha256sum > SHA256SUMS)
# The reproducibility check compares dist/ only with builds of that commit.
echo "$dist_commit" > "$build/dist-commit"
echo "make_dist: dist/ holds, for version $version (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH):"
(cd "$out" && cat SHA256SUMS)
