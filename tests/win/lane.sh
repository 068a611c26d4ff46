#!/usr/bin/env bash
# The Windows lane: builds the Windows side of the platform layer (os/win and
# os/shared) and the table-driven test program of this folder with MinGW-w64,
# statically, and runs it under Wine in a prefix of its own inside the build
# folder. Prints the program's failed and skipped rows and its summary line;
# fails when a row fails or the program does not finish.
#   tests/win/lane.sh BUILD_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."
mkdir -p "$1/win"
out=$(readlink -f "$1")/win
jobs=${2:-$(nproc)}
root=$PWD

sources=(src/platform/os/win/*.cpp src/platform/os/shared/*.cpp tests/win/*.cpp)
{
  echo "cxx = x86_64-w64-mingw32-g++-posix"
  echo "flags = -std=c++20 -O1 -Wall -Wextra -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0A00 -I$root/src -I$root/tests/win"
  echo "libs = -liphlpapi -lws2_32 -lcrypt32 -lwininet -ldwmapi -lshell32 -ladvapi32 -luser32"
  echo "rule cxx"
  echo "  command = \$cxx -MMD -MF \$out.d \$flags -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule link"
  echo "  command = \$cxx -static -o \$out \$in \$libs"
  objects=()
  for f in "${sources[@]}"; do
    objects+=("obj/${f%.cpp}.o")
    echo "build obj/${f%.cpp}.o: cxx $root/$f"
  done
  echo "build davad-winlane.exe: link ${objects[*]}"
} >"$out/build.ninja.new"
# Rewritten only when the file list changed, so ninja keeps its state.
cmp -s "$out/build.ninja.new" "$out/build.ninja" 2>/dev/null || mv "$out/build.ninja.new" "$out/build.ninja"
rm -f "$out/build.ninja.new"
if ! ninja -C "$out" -j "$jobs" davad-winlane.exe >"$out/build.log" 2>&1; then
  cat "$out/build.log"
  exit 1
fi

# No display and no prompts: windows go to Wine's null driver, and the .NET
# and HTML engines that a fresh prefix offers to install are switched off.
export WINEPREFIX=$out/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/.davad-ready" ]; then
  rm -rf "$WINEPREFIX"
  if ! { wineboot --init && wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f; } \
      >"$out/prefix.log" 2>&1; then
    cat "$out/prefix.log"
    exit 1
  fi
  wineserver -w
  touch "$WINEPREFIX/.davad-ready"
fi
status=0
timeout 300 wine "$out/davad-winlane.exe" || status=$?
wineserver -w
[ "$status" -eq 124 ] && echo "The Windows lane did not finish within 300 s" >&2
exit "$status"
