#!/usr/bin/env bash
# The Windows toolkit: Qt 6.4.2 (qtbase, qtsvg) and libsodium 1.0.18 built for
# x86_64-w64-mingw32 from pinned sources, into a cache outside the clone.
#   tools/windows/toolkit.sh          build it unless a whole one is cached; prints its folder last
#   tools/windows/toolkit.sh pack F   write the cached toolkit as the archive F, for ../shared/toolkits
# The cache folder is named by a key over everything that decides its content
# (the sources' hashes, the options, the compiler); a folder counts as whole
# only once its stamp, written last, holds that recipe. A prebuilt archive in
# ../shared/toolkits named after the key is taken in place of building when its
# stamp matches.
set -euo pipefail
here=$(cd "$(dirname "$(readlink -f "$0")")" && pwd)
repo=$(cd "$here/../.." && pwd)
shared_toolkits=$repo/../shared/toolkits
cache_root=${DAVAD_TOOLKIT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/davad-vpn}
jobs=${JOBS:-$(nproc)}

mirrors=(http://deb.debian.org/debian http://snapshot.debian.org/archive/debian/20250520T000000Z)
qtbase_orig=qt6-base_6.4.2+dfsg.orig.tar.xz
qtbase_orig_sha=4f14b89a9463a540fd84a6718b8519a2297119b454ef547721015a9e9019ae9e
qtbase_debian=qt6-base_6.4.2+dfsg-10.debian.tar.xz
qtbase_debian_sha=d1a2621b1acb1606db7274ccdb96654564cea04af836c5b86da94e150714d16c
qtbase_patches=(cve-2023-32762.diff cve-2023-32763.diff cve-2023-33285.diff)
qtsvg=qtsvg-everywhere-src-6.4.2.tar.xz
qtsvg_sha=b7f5c33044bc14926e9d7f3de46591e84ea943bb937592a5258fdfbd7f392cc6
sodium=libsodium_1.0.18.orig.tar.gz
sodium_sha=d59323c6b712a1519a5daf710b68f5e7fde57040845ffec53850911f10a5d4f4

# Only what the client uses: Core, Gui, Widgets, Network over Schannel, Test,
# the windows platform plugin, the bundled third-party libraries. The tablet
# feature is off: Debian's repack drops the Wintab header it needs.
qtbase_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_directwrite3=OFF -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_xml=OFF
  -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_openssl=OFF -DFEATURE_schannel=ON
  -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF
)
qtsvg_options=(-DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF)
sodium_options=(--host=x86_64-w64-mingw32 --enable-shared --disable-static --disable-dependency-tracking)

recipe() {
  echo "qtbase $qtbase_orig $qtbase_orig_sha $qtbase_debian $qtbase_debian_sha ${qtbase_patches[*]}"
  echo "qtbase options ${qtbase_options[*]}"
  echo "qtsvg $qtsvg $qtsvg_sha ${qtsvg_options[*]}"
  echo "libsodium $sodium $sodium_sha ${sodium_options[*]}"
  echo "compiler $(x86_64-w64-mingw32-g++-posix -dumpfullversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
  echo "host qt $(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"
  sha256sum <"$here/mingw-w64.cmake" | cut -d' ' -f1
}

key=$(recipe | sha256sum | cut -c1-16)
prefix=$cache_root/mingw-toolkit-$key
work=$prefix.work
archive_name=davad-mingw-toolkit-$key.tar.xz

say() { echo "== toolkit: $*" >&2; }

whole() { [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$(recipe)" ]; }

check_sha() {
  local file=$1 sha=$2
  echo "$sha  $file" | sha256sum -c --quiet - >/dev/null 2>&1 || {
    echo "$file does not match its pinned sha256 $sha" >&2
    return 1
  }
}

# Debian's pool first, its archive of every version second.
fetch_debian() {
  local path=$1 name sha=$2 mirror
  name=$(basename "$path")
  [ -f "$work/dl/$name" ] && check_sha "$work/dl/$name" "$sha" && return 0
  for mirror in "${mirrors[@]}"; do
    say "fetching $name from $mirror"
    if curl -fsSL --retry 3 -o "$work/dl/$name.part" "$mirror/pool/main/$path" &&
        check_sha "$work/dl/$name.part" "$sha"; then
      mv "$work/dl/$name.part" "$work/dl/$name"
      return 0
    fi
  done
  echo "$name could not be fetched from any of: ${mirrors[*]}" >&2
  return 1
}

# Builds with ninja, thinning its status lines to one in fifty; the compiler's
# output goes to the log, shown only when the build fails. All of it on
# standard error: standard output carries only the toolkit's folder.
ninja_build() {
  local what=$1 dir=$2 log=$work/$1-build.log
  cmake --build "$dir" -j "$jobs" 2>&1 | tee "$log" |
    awk -v what="$what" '/^\[[0-9]+\/[0-9]+\]/ { gsub(/[][]/, "", $1); split($1, n, "/")
      if (n[1] % 50 == 0 || n[1] == n[2]) { print "== toolkit: " what " " n[1] "/" n[2]; fflush() } }' >&2 ||
    { grep -A 30 '^FAILED' "$log" | head -n 120 >&2; return 1; }
}

unpack() {
  local tarball=$1 dir=$2
  [ -f "$dir/.unpacked" ] && return 0
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
  touch "$dir/.unpacked"
}

build_qtbase() {
  local src=$work/qtbase patch
  if [ ! -f "$src/.unpacked" ]; then
    unpack "$work/dl/$qtbase_orig" "$src"
    rm "$src/.unpacked"
    tar -xf "$work/dl/$qtbase_debian" -C "$src"
    for patch in "${qtbase_patches[@]}"; do
      patch -d "$src" -p1 --quiet <"$src/debian/patches/$patch"
    done
    touch "$src/.unpacked"
  fi
  say "configuring qtbase"
  cmake -S "$src" -B "$work/qtbase-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw-w64.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${qtbase_options[@]}" >"$work/qtbase-configure.log" 2>&1 ||
    { tail -n 40 "$work/qtbase-configure.log" >&2; return 1; }
  say "building qtbase"
  ninja_build qtbase "$work/qtbase-build"
  cmake --install "$work/qtbase-build" >/dev/null
}

build_qtsvg() {
  unpack "$shared_toolkits/$qtsvg" "$work/qtsvg"
  say "building qtsvg"
  cmake -S "$work/qtsvg" -B "$work/qtsvg-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$here/mingw-w64.cmake" "${qtsvg_options[@]}" \
    >"$work/qtsvg-configure.log" 2>&1 || { tail -n 40 "$work/qtsvg-configure.log" >&2; return 1; }
  ninja_build qtsvg "$work/qtsvg-build"
  cmake --install "$work/qtsvg-build" >/dev/null
}

build_sodium() {
  local src=$work/libsodium
  if [ ! -f "$src/configure" ]; then
    unpack "$work/dl/$sodium" "$src"
    say "preparing libsodium (autoreconf)"
    (cd "$src" && autoreconf -fi >"$work/sodium-autoreconf.log" 2>&1)
  fi
  say "building libsodium"
  (cd "$src" && ./configure --prefix="$prefix" "${sodium_options[@]}" >"$work/sodium-configure.log" 2>&1 &&
    make -j "$jobs" >"$work/sodium-make.log" 2>&1 && make install >/dev/null 2>&1) ||
    { tail -n 40 "$work"/sodium-*.log >&2; return 1; }
}

take_prebuilt() {
  local archive=$shared_toolkits/$archive_name
  [ -f "$archive" ] || return 1
  say "unpacking the prebuilt $archive"
  rm -rf "$prefix" && mkdir -p "$prefix"
  tar -xJf "$archive" -C "$prefix" && whole && return 0
  say "the prebuilt archive's stamp does not match this recipe; building instead"
  rm -rf "$prefix"
  return 1
}

build() {
  mkdir -p "$cache_root"
  exec {lock}>"$cache_root/toolkit.lock"
  # Another run building the same toolkit finishes it first.
  flock "$lock"
  whole && return 0
  take_prebuilt && return 0
  say "building into $prefix (once; about 45 CPU-minutes)"
  rm -f "$prefix/stamp"
  mkdir -p "$work/dl"
  fetch_debian "q/qt6-base/$qtbase_orig" "$qtbase_orig_sha"
  fetch_debian "q/qt6-base/$qtbase_debian" "$qtbase_debian_sha"
  fetch_debian "libs/libsodium/$sodium" "$sodium_sha"
  [ -f "$shared_toolkits/$qtsvg" ] || { echo "$shared_toolkits/$qtsvg is missing" >&2; return 1; }
  check_sha "$shared_toolkits/$qtsvg" "$qtsvg_sha"
  # libsodium's autoreconf and configure run on one core: beside qtbase.
  build_sodium &
  local sodium_pid=$!
  build_qtbase
  build_qtsvg
  wait "$sodium_pid"
  recipe >"$prefix/stamp"
  rm -rf "$work"
  say "done"
}

case "${1:-}" in
  "")
    build
    echo "$prefix"
    ;;
  pack)
    whole || { echo "no whole toolkit at $prefix: build it first" >&2; exit 1; }
    XZ_OPT=-T0 tar -cJf "$2" -C "$prefix" .
    echo "$2 (place it in ../shared/toolkits as $archive_name)"
    ;;
  *)
    echo "usage: $0 [pack FILE]" >&2
    exit 2
    ;;
esac
