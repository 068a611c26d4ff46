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

# Every wait for the Wine server is bounded: a process that never ends (a
# debugger, a stuck system process) must not hold the lane, so past the bound
# the server and all its processes are ended.
wine_settle() {
  timeout "$1" wineserver -w && return 0
  echo "The Wine server did not end within $1 s; ended it with wineserver -k" >&2
  wineserver -k || true
}

# The marker names what the prefix has, so an older prefix is made anew.
ready=$WINEPREFIX/.davad-ready-3
if [ ! -f "$ready" ]; then
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  # A crashing process just ends: the automatic debugger, which can wait for
  # ever, is switched off ("false" starts nothing). Drive N: is a network
  # drive, for the rows on network paths.
  mkdir -p "$out/share"
  if ! { wineboot --init &&
         wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f &&
         wine reg add 'HKLM\Software\Wine\Drives' /v 'n:' /d network /f &&
         wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d false /f \
           /reg:64 &&
         wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d false /f \
           /reg:32; } >"$out/prefix.log" 2>&1; then
    cat "$out/prefix.log"
    exit 1
  fi
  ln -sfn "$out/share" "$WINEPREFIX/dosdevices/n:"
  wine_settle 120
  touch "$ready"
fi
status=0
timeout 300 wine "$out/davad-winlane.exe" 2>"$out/wine.log" || status=$?
wine_settle 60
[ "$status" -eq 124 ] && echo "The Windows lane did not finish within 300 s" >&2
# Wine reports every crash that no handler of the lane took; only the one a
# row causes on purpose, at its own address, is expected.
grep -v -i 'DAFAD000' "$out/wine.log" >&2 || true
if awk '/Unhandled/ && !/DAFAD000/ { found = 1 } END { exit !found }' "$out/wine.log"; then
  echo "A process under Wine crashed outside what the rows expect (see above)" >&2
  [ "$status" -eq 0 ] && status=1
fi
exit "$status"
