#!/usr/bin/env bash
# The suites that do not depend on the system, run as Windows programs: each
# test program of the Windows test build (the tests it registers) under Wine,
# in one Wine prefix made fresh for the run, several at a time, each bounded
# in time. A Qt test program under Wine prints nothing of its own: each writes
# its log to OUT/<test>.txt, and the run fails when a program does not end,
# ends with an error, or writes no "Totals:" line or one with failures.
#   tests/windows/suites.sh BUILD_DIR OUT [JOBS]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."
build=$(readlink -f "$1")
mkdir -p "$2"
out=$(readlink -f "$2")
jobs=${3:-4}
toolkit=$(tools/windows/toolkit.sh | tail -n 1)

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY DAVAD_DATA_DIR DAVAD_SERVICE_PIPE DAVAD_SIM_ROOT
export WINEPREFIX=$out/wine

# The DLLs the programs load: Qt's and libsodium's from the toolkit, the
# MinGW runtime from the compiler's folders, found through WINEPATH (drive Z:
# is the machine's root); Qt's plugins through QT_PLUGIN_PATH.
windows_path() {
  echo "Z:${1//\//\\}"
}
dll_dirs=("$toolkit/bin" /usr/lib/gcc/x86_64-w64-mingw32/*-posix /usr/x86_64-w64-mingw32/lib)
WINEPATH=$(for dir in "${dll_dirs[@]}"; do windows_path "$dir"; done | paste -sd ';')
QT_PLUGIN_PATH=$(windows_path "$toolkit/plugins")
export WINEPATH QT_PLUGIN_PATH

rm -rf "$WINEPREFIX" "$out"/*.txt
if ! { wineboot --init && timeout 120 wineserver -w; } >"$out/prefix.log" 2>&1; then
  cat "$out/prefix.log"
  exit 1
fi

# One program, at most five minutes; prints its Totals line, or why it failed.
run_one() {
  local name=$1 program=$build/tests/$1.exe log=$out/$1.txt status=0 totals
  if [ ! -f "$program" ]; then
    echo "FAIL $name: $program is not built"
    return
  fi
  timeout -k 10 300 wine "$program" -o "$(windows_path "$log"),txt" >"$out/$name.wine.log" 2>&1 || status=$?
  totals=$(grep -a '^Totals:' "$log" 2>/dev/null || true)
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "FAIL $name: did not end within five minutes"
  elif [ -z "$totals" ]; then
    echo "FAIL $name: no Totals line (exit $status)"
  elif [ "$status" -ne 0 ] || ! grep -q ' 0 failed' <<<"$totals"; then
    echo "FAIL $name: $totals (exit $status)"
    grep -a -A3 '^FAIL!' "$log" | head -n 40
  else
    echo "PASS $name: $totals"
  fi
  grep -a '^SKIP' "$log" 2>/dev/null | sed "s/^/     $name /" || true
}
export -f run_one windows_path
export build out

ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: //p' >"$out/tests.list"
xargs -a "$out/tests.list" -r -n 1 -P "$jobs" bash -c 'run_one "$0"' | tee "$out/summary.txt"
timeout 60 wineserver -k 2>/dev/null || true
rm -rf "$WINEPREFIX"
echo "== $(grep -c '^PASS' "$out/summary.txt") of $(wc -l <"$out/tests.list") Windows test programs passed"
! grep -q '^FAIL' "$out/summary.txt"
