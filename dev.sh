#!/usr/bin/env bash
# Davad VPN developer entry point.
#   ./dev.sh run     build the client and start it
#   ./dev.sh test    check the tree, build with sanitizers and run every test and fuzz target
#   ./dev.sh windows build the client for Windows and lay out the folder a user copies
#   ./dev.sh bench   build optimised and run the benchmarks
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")"

PACKAGES=(cmake ninja-build ccache pkg-config g++ clang clang-format libclang-rt-14-dev qt6-base-dev qt6-svg-dev
          qt6-translations-l10n libgl-dev libsodium-dev libbenchmark-dev g++-mingw-w64-x86-64-posix
          mingw-w64-x86-64-dev xvfb xauth trayer)
# The Windows lane runs its test program under Wine; the client's lane drives
# the program on a virtual display, with keys and the clipboard, looks at it
# and reads its fake core's records with jq.
PACKAGES+=(wine64 wine xdotool xclip imagemagick jq)
# The Windows toolkit is built from sources (tools/windows/toolkit.sh).
PACKAGES+=(qt6-base-dev-tools autoconf automake libtool make patch curl xz-utils)
# The suite runs in a network namespace of its own (run_in_own_network).
PACKAGES+=(iproute2)
# Tools that may come from elsewhere than Debian (a Node.js with its own npm, say):
# the package is installed only when the command is missing.
TOOLS=(python3 npm)
JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  for t in "${TOOLS[@]}"; do
    command -v "$t" >/dev/null || missing+=("$t")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The suite's own network has no name server: "localhost", which the tests
# use as a second host name of the loopback, must come from /etc/hosts. A bare
# root (debootstrap makes none) gets the loopback's standard entries.
ensure_localhost_name() {
  local own=(unshare -n) sudo=()
  [ "$(id -u)" -ne 0 ] && own=(unshare -rn) sudo=(sudo)
  # Where no namespace can be made, the suite uses the machine's network.
  "${own[@]}" true 2>/dev/null || return 0
  "${own[@]}" getent hosts localhost >/dev/null && return 0
  echo "Adding localhost to /etc/hosts: no name server answers in the suite's own network"
  printf '127.0.0.1\tlocalhost\n::1\tlocalhost ip6-localhost ip6-loopback\n' | "${sudo[@]}" tee -a /etc/hosts >/dev/null
}

# The font and the flags come from npm at the versions pinned in resources/packages.txt,
# unpacked once into build/deps/<package>-<version>; later builds need no network.
fetch_resources() {
  local deps=build/deps name version dir tarball
  mkdir -p "$deps"
  while read -r name version; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    dir="$deps/$(echo "${name#@}" | tr / -)-$version"
    [ -f "$dir/package.json" ] && continue
    echo "Fetching $name@$version"
    tarball=$(cd "$deps" && npm pack --silent "$name@$version" | tail -n 1)
    rm -rf "$dir.tmp" && mkdir -p "$dir.tmp"
    tar -xzf "$deps/$tarball" -C "$dir.tmp" --strip-components=1
    rm -f "$deps/$tarball"
    mv "$dir.tmp" "$dir"
  done <resources/packages.txt
}

# Options up to "--target", if given, configure; what follows it is built
# (everything by default).
configure_and_build() {
  local dir=$1 options=() targets=(); shift
  while [ $# -gt 0 ] && [ "$1" != --target ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && targets=("$@")
  cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$JOBS" "${targets[@]}"
}

# One fuzz target for a bounded time; prints its summary, or its log on failure.
fuzz_one() {
  local target=$1 name work
  name=$(basename "$target")
  work=$(mktemp -d)
  [ -d "fuzz/corpus/${name#fuzz_}" ] && cp -r "fuzz/corpus/${name#fuzz_}"/. "$work"/
  if ! ASAN_OPTIONS=detect_leaks=0 "$target" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 \
      -timeout=10 "$work" >"$work.log" 2>&1; then
    tail -n 60 "$work.log"
    echo "$name failed" >&2
    return 1
  fi
  echo "== $name: $(grep -E '^Done' "$work.log" | tail -n 1)"
  rm -rf "$work" "$work.log"
}

# The targets run side by side, one per core.
run_fuzzers() {
  local dir=build/test/fuzz
  [ -d "$dir" ] || return 0
  export -f fuzz_one
  export FUZZ_SECONDS
  find "$dir" -maxdepth 1 -type f -name 'fuzz_*' -executable -print0 | sort -z |
    xargs -0 -r -n 1 -P "$JOBS" bash -c 'fuzz_one "$0"'
}

# The configurations the generator test wrote, checked against what the shipped
# cores accept; only where the checker sits beside the repository.
check_core_matrix() {
  local dir=$1 checker=../shared/tools/core-schema/validate.py log
  if [ ! -f "$checker" ]; then
    echo "== core-schema skipped: no checker at $checker (it sits beside the repository in CI)"
    return 0
  fi
  echo "== core-schema over $dir"
  log=$(mktemp)
  if ! python3 "$checker" --dir "$dir" --xray-glob '*.xray.json' >"$log"; then
    grep -v '^PASS' "$log"
    rm -f "$log"
    return 1
  fi
  tail -n 1 "$log"
  rm -f "$log"
}

# The product alone (no tests), as GCC optimises it, warnings as errors: GCC's
# flow analysis at -O2 warns where the clang test build does not.
build_with_gcc() {
  echo "== GCC -O2 build of the product"
  # ccache reuses results made with the precompiled headers only when told so.
  CCACHE_SLOPPINESS=pch_defines,time_macros configure_and_build build/gcc -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DDAVAD_WERROR=ON \
    --target davad-vpn
}

# The Windows side of the platform layer, cross-compiled with MinGW-w64 and
# run under Wine (tests/win). The suite's own network has no default route,
# so the lane's row on the default route's adapter would skip there. Where a
# namespace can be made (as root), the lane gets one of its own with a
# stand-in: a veth pair whose end carries the default route, behind a route
# that refuses all traffic at once, so nothing leaves and nothing waits.
# Without veth the lane runs as it is, and that row says it skipped.
run_windows_lane() {
  echo "== Windows lane"
  local route='ip link set lo up && ip link add davad0 type veth peer name davad1 &&
    ip addr add 198.18.0.1/24 dev davad0 && ip link set davad0 up && ip link set davad1 up &&
    ip route add prohibit default && ip route add default via 198.18.0.2 dev davad0 metric 100'
  if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    unshare -n -- bash -c "{ $route; } 2>/dev/null || ip link set lo up; exec \"\$@\"" bash \
      tests/win/lane.sh build/test "$JOBS"
  else
    tests/win/lane.sh build/test "$JOBS"
  fi
}

# The client for Windows: the toolkit (built once into a cache outside the
# clone), the program cross-built as users get it (Release, warnings as
# errors), and the folder a user copies, at build/windows/Davad VPN.
WINDOWS_FOLDER="build/windows/Davad VPN"
build_windows_folder() {
  echo "== Windows build of the client"
  configure_for_windows build/windows/build -DDAVAD_WERROR=ON
  cmake --build build/windows/build -j "$JOBS" --target davad-vpn
  tools/windows/folder.sh build/windows/build/src/davad-vpn.exe "$(windows_toolkit)" "$WINDOWS_FOLDER"
}

# The toolkit's folder, built first when no whole one is cached.
windows_toolkit() {
  tools/windows/toolkit.sh | tail -n 1
}

# Configures DIR for Windows (Release) against the toolkit, with OPTIONS.
# Qt's Russian texts come from Debian's: the toolkit builds none.
configure_for_windows() {
  local dir=$1 toolkit
  shift
  toolkit=$(windows_toolkit)
  PKG_CONFIG_LIBDIR=$toolkit/lib/pkgconfig PKG_CONFIG_PATH='' cmake -S . -B "$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolkit/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/tools/windows/mingw-w64.cmake" \
    -DDAVAD_QT_TRANSLATIONS_DIR=/usr/share/qt6/translations "$@" >/dev/null
}

# The test programs of the layers that do not depend on the system, built for
# Windows (tests/CMakeLists.txt chooses them) and run under Wine by
# tests/windows/suites.sh.
WINDOWS_TESTS=build/windows/tests
build_windows_tests() {
  local tests
  echo "== Windows build of the system-independent suites"
  configure_for_windows "$WINDOWS_TESTS" -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DDAVAD_TESTS=ON
  # The test programs only: not the client, which these builds do not test.
  mapfile -t tests < <(ctest --test-dir "$WINDOWS_TESTS" -N | sed -n 's/^ *Test *#[0-9]*: //p')
  cmake --build "$WINDOWS_TESTS" -j "$JOBS" --target "${tests[@]}"
}

# What the working tree holds beyond its commit: each changed or untracked
# path with a hash of its content; empty outside a git checkout.
tree_state() {
  git rev-parse --is-inside-work-tree >/dev/null 2>&1 || return 0
  git status --porcelain --untracked-files=all | while IFS= read -r line; do
    echo "$line $(git hash-object -- "${line:3}" 2>/dev/null || true)"
  done
}

# The names directly in /: a test that takes the root for its folder (a program
# placed at "/davad" looks for "/cores") writes there.
root_state() {
  ls -A /
}

# A test run by hand or by the suite must leave the checkout and / alone: the
# tree as tree_state saw it before the run, and the names in / as root_state did.
check_left_as_found() {
  local before=$1 root_before=$2 after
  echo "== the suite left the tree and the names in / as it found them"
  after=$(tree_state)
  if [ "$after" != "$before" ]; then
    echo "The test run changed the working tree:" >&2
    diff <(echo "$before") <(echo "$after") >&2 || true
    return 1
  fi
  after=$(root_state)
  if [ "$after" != "$root_before" ]; then
    echo "The test run changed the names in /:" >&2
    diff <(echo "$root_before") <(echo "$after") >&2 || true
    return 1
  fi
}

# The client's default mixed port, 127.0.0.1:2080, stays taken while the
# suite runs, by a listener of its own unless another program has it already:
# a test that leans on the default then fails on every machine, not only on
# one where something else listens there. Prints what holds it.
DEFAULT_PORT=2080
hold_default_port() {
  local state
  exec {port_holder}< <(exec python3 -u -c '
import signal, socket, sys
s = socket.socket()
try:
    s.bind(("127.0.0.1", int(sys.argv[1])))
    s.listen()
except OSError:
    print("taken by another program", flush=True)
    sys.exit(0)
print("held by this run", flush=True)
signal.pause()
' "$DEFAULT_PORT")
  port_holder_pid=$!
  trap release_default_port EXIT
  read -r -u "$port_holder" state
  echo "== 127.0.0.1:$DEFAULT_PORT $state"
}

release_default_port() {
  [ -n "${port_holder_pid:-}" ] || return 0
  kill "$port_holder_pid" 2>/dev/null || true
  exec {port_holder}<&-
  port_holder_pid=
}

# Runs a command in a network namespace of its own with only loopback up, so
# that the suite's ports are its own: nothing else on the machine (another
# copy of the suite, a container on the same network, any program) can take
# a port between a test's probe and its use. As root that is `unshare -n`;
# otherwise a user namespace maps the user to root to bring loopback up, and
# a nested one maps it back to itself for the command. Where no namespace can
# be made (a container without the right, say), the command runs in the
# machine's network, and says so.
run_in_own_network() {
  local inner='ip link set lo up && exec "$@"'
  if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    echo "== the suite runs in a network namespace of its own"
    unshare -n -- bash -c "$inner" bash "$@"
  elif unshare -rn true 2>/dev/null; then
    echo "== the suite runs in a network namespace of its own (in a user namespace)"
    unshare -rn -- bash -c "$inner" bash unshare --map-user="$(id -u)" --map-group="$(id -g)" -- "$@"
  else
    echo "== no network namespace can be made here: the suite shares the machine's network and its ports"
    "$@"
  fi
}

# The part of "test" after the build: CTest, the fuzz targets and the Windows
# lane, in the network the caller gave it.
run_suite() {
  local matrix=$PWD/build/test/core-matrix junit=build/test/ctest-junit.xml status=0
  rm -rf "$matrix"
  hold_default_port
  DAVAD_CORE_MATRIX_DIR=$matrix ctest --test-dir build/test --output-on-failure -j "$JOBS" \
    --output-junit "$PWD/$junit" || status=$?
  release_default_port
  # Also after a failure: a test that ran out of time shows how close the others came.
  python3 tools/slowest.py build/test "$junit"
  [ "$status" -eq 0 ] || return "$status"
  check_core_matrix "$matrix"
  run_fuzzers
  run_windows_lane
  echo "== Windows client lane"
  tests/windows/lane.sh "$WINDOWS_FOLDER" build/windows/lane
  echo "== the system-independent suites as Windows programs"
  tests/windows/suites.sh "$WINDOWS_TESTS" build/windows/suites "$JOBS"
}

run_benchmarks() {
  for b in build/bench/bench/bench_*; do
    [ -f "$b" ] && [ -x "$b" ] && "$b"
  done
}

case "${1:-}" in
  run)
    # Before the long build: without a display the client cannot start.
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
      echo "No display to show the client on; run it under Xvfb: xvfb-run -a ./dev.sh run" >&2
      exit 1
    fi
    ensure_packages
    fetch_resources
    configure_and_build build/release -DCMAKE_BUILD_TYPE=Release
    exec build/release/src/davad-vpn "${@:2}"
    ;;
  test)
    ensure_packages
    ensure_localhost_name
    fetch_resources
    # Taken after the set-up: what installing packages adds to / (the MinGW
    # and Wine packages bring /lib32) is not the suite's doing.
    tree_before=$(tree_state)
    root_before=$(root_state)
    configure_and_build build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="-O1 -g" -DDAVAD_TESTS=ON -DDAVAD_SANITIZE=ON
    build_with_gcc
    build_windows_folder
    build_windows_tests
    run_in_own_network ./dev.sh suite
    echo "== tree checks"
    python3 tools/checks.py
    check_left_as_found "$tree_before" "$root_before"
    ;;
  suite)
    # The inner step of "test", run by it once the build is done.
    run_suite
    ;;
  windows)
    ensure_packages
    fetch_resources
    build_windows_folder
    echo "The folder a Windows user copies: $PWD/$WINDOWS_FOLDER"
    ;;
  bench)
    ensure_packages
    fetch_resources
    configure_and_build build/bench -DCMAKE_BUILD_TYPE=Release -DDAVAD_TESTS=ON
    run_benchmarks
    ;;
  *)
    echo "usage: $0 run|test|windows|bench" >&2
    exit 2
    ;;
esac
