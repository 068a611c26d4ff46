#!/usr/bin/env bash
# Runs a command on a private X display that has a system tray:
#   with-tray.sh <program> [arguments...]
# Starts Xvfb on a free display and trayer on it, waits until the tray owns
# its selection, runs the program with the xcb platform, and stops both after.
# Exits with the program's code, or 125 when the display or tray won't come up.
set -u

work=$(mktemp -d "${TMPDIR:-/tmp}/davad-tray.XXXXXX")
xvfb_pid=
trayer_pid=
cleanup() {
  [ -n "$trayer_pid" ] && kill "$trayer_pid" 2>/dev/null && wait "$trayer_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Xvfb picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "with-tray: Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 125
fi
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

trayer --edge top --align right --widthtype pixel --width 240 --heighttype pixel --height 32 \
  --transparent false --tint 0x303030 --SetDockType true >"$work/trayer.log" 2>&1 &
trayer_pid=$!

# The tray is there once someone owns the selection _NET_SYSTEM_TRAY_S0.
tray_owned() {
  python3 - <<'PY'
import ctypes, sys
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
if not d:
    sys.exit(1)
owner = x.XGetSelectionOwner(d, x.XInternAtom(d, b"_NET_SYSTEM_TRAY_S0", 0))
x.XCloseDisplay(d)
sys.exit(0 if owner else 1)
PY
}
for _ in $(seq 200); do
  tray_owned && break
  kill -0 "$trayer_pid" 2>/dev/null || break
  sleep 0.1
done
if ! tray_owned; then
  echo "with-tray: trayer did not take the tray on $DISPLAY" >&2
  cat "$work/trayer.log" >&2
  exit 125
fi

# No session bus: Qt then embeds its icon in the X tray and draws balloons itself.
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
"$@"
