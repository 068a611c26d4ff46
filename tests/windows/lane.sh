#!/usr/bin/env bash
# The Windows client lane: the folder a Windows user copies, run under Wine as
# that user meets it. Each row has a Wine prefix of its own, made fresh (a copy
# of one prefix just made by wineboot), the folder copied to
# C:\Program Files\Davad VPN, and a virtual display of its own; no
# DAVAD_DATA_DIR. The client is driven from outside only: its command line,
# keys and the clipboard on its display; what it keeps is read with Windows'
# own calls (storepeek.exe), and the registry with Wine's "reg". For the
# connection rows the test fake core, built for Windows, stands in the row's
# copy as cores\sing-box.exe and cores\xray.exe. Each row leaves its
# screenshots, the client's files and the Wine log in OUT/<row>.
#   tests/windows/lane.sh FOLDER OUT [ROW...]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."
folder=$(readlink -f "$1")
mkdir -p "$2"
out=$(readlink -f "$2")
shift 2
rows=("$@")
[ ${#rows[@]} -gt 0 ] ||
  rows=(first_start hand_over two_at_once store damaged_store look connect_proxy killed_connected keys deep_link)

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WAYLAND_DISPLAY DAVAD_DATA_DIR DAVAD_SERVICE_PIPE DAVAD_SIM_ROOT
LINK='vless://0b5a6d3e-7c1f-4e2a-9d8b-3f6e1a2c4b5d@203.0.113.7:443?encryption=none&security=tls&sni=example.com&type=tcp#%F0%9F%87%B3%F0%9F%87%B1%20Сервер%20в%20Амстердаме'
LINK_ADDRESS=203.0.113.7

# Ends the row (each runs in a subshell of its own) with the reason.
fail() {
  echo "FAIL $row: $*" >&2
  exit 1
}

# Ends the row as skipped, with the limit of Wine that stops it.
skip() {
  echo "SKIP $row: $*"
  exit 3
}

# Polls a command until it succeeds, at most SECONDS seconds.
wait_for() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# --- the prefix every row copies ---------------------------------------------

make_template() {
  local template=$out/template
  rm -rf "$template"
  # A crashing process just ends: the automatic debugger, which can wait for
  # ever, is switched off ("false" starts nothing).
  if ! { WINEPREFIX=$template DISPLAY='' wineboot --init &&
         WINEPREFIX=$template wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
           /v Debugger /d false /f &&
         WINEPREFIX=$template timeout 120 wineserver -w; } >"$out/template.log" 2>&1; then
    cat "$out/template.log"
    return 1
  fi
  x86_64-w64-mingw32-g++-posix -static -O1 -Wall -Wextra -Werror -o "$out/storepeek.exe" \
    tests/windows/storepeek.cpp -lcrypt32
  x86_64-w64-mingw32-g++-posix -static -O1 -Wall -Wextra -Werror -o "$out/listenerowner.exe" \
    tests/windows/listenerowner.cpp -liphlpapi -lws2_32
  # The fake core against the toolkit's Qt; it loads the DLLs of the folder.
  local toolkit
  toolkit=$(tools/windows/toolkit.sh | tail -n 1)
  x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -Werror -static -o "$out/fakecore.exe" \
    -isystem "$toolkit/include" -isystem "$toolkit/include/QtCore" -isystem "$toolkit/include/QtNetwork" \
    tests/support/programs/fakecore.cpp tests/support/programs/fakecore_proxy.cpp \
    -L"$toolkit/lib" -lQt6Network -lQt6Core
}

# --- a row's world -------------------------------------------------------------

# A fresh prefix, the program installed in it, a display; sets WINEPREFIX,
# DISPLAY, exe, data (the Linux path of %APPDATA%\VodevUVO) and shots.
row_world() {
  dir=$out/$row
  rm -rf "$dir"
  mkdir -p "$dir/shots"
  shots=$dir/shots
  export WINEPREFIX=$dir/wine
  cp -a "$out/template" "$WINEPREFIX"
  local install="$WINEPREFIX/drive_c/Program Files/Davad VPN"
  cp -a "$folder" "$install"
  cores=$install/cores
  exe='C:\Program Files\Davad VPN\davad-vpn.exe'
  local user
  user=$(basename "$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)")
  data=$WINEPREFIX/drive_c/users/$user/AppData/Roaming/VodevUVO
  exec {display_fd}< <(exec Xvfb -displayfd 1 -screen 0 1280x960x24 -nolisten tcp 2>"$dir/xvfb.log")
  xvfb_pid=$!
  local number
  read -r -t 30 -u "$display_fd" number || fail "Xvfb did not start"
  export DISPLAY=:$number
  clients=() helpers=()
}

row_end() {
  local pid
  # The screen as the row left it, for a row that failed.
  import -window root "$dir/end.png" 2>/dev/null || true
  for pid in "${clients[@]}" "${helpers[@]}"; do kill "$pid" 2>/dev/null || true; done
  timeout 60 wineserver -k 2>/dev/null || true
  # A prefix is over a gigabyte; the row's pictures and logs stay.
  rm -rf "$WINEPREFIX"
  kill "$xvfb_pid" 2>/dev/null || true
  exec {display_fd}<&-
  unset WINEPREFIX DISPLAY
}

# Starts the program in the background with ARGS; its exit code lands in
# $dir/exit.N, N being the start's number, left in $started.
start_client() {
  started=${#clients[@]}
  (wine "$exe" "$@" >>"$dir/wine.log" 2>&1; echo $? >"$dir/exit.$started") </dev/null >/dev/null 2>&1 &
  clients+=($!)
}

ended() { [ -f "$dir/exit.$1" ]; }
exit_code() { cat "$dir/exit.$1"; }

# The newest window of that name: a change of look replaces the window.
main_window() { xdotool search --onlyvisible --name '^Davad VPN$' 2>/dev/null | tail -n 1; }
# Qt adds the program's name to a dialog's title on Windows.
ADD_DIALOG='^Добавить - Davad VPN$'
add_dialog() { xdotool search --onlyvisible --name "$ADD_DIALOG" 2>/dev/null | tail -n 1; }
has_add_dialog() { [ -n "$(add_dialog)" ]; }
has_window() { [ -n "$(main_window)" ]; }
answering() { [ -s "$data/instance.pipe" ] && [ -f "$data/instance.lock" ]; }
ready() { answering && has_window; }

wait_ready() {
  wait_for 60 ready || fail "the program showed no window within 60 s"
  # Keys go to the window once its first paint has settled and a click on
  # its header (nothing there answers a click) has made it the active one.
  shoot start '^Davad VPN$'
  click_at 200 30
}

# Runs the program to its end: ARGS, exit code expected.
run_client() {
  local expected=$1 n
  shift
  start_client "$@"
  n=$started
  wait_for 60 ended "$n" || fail "davad-vpn.exe $* did not end within 60 s"
  [ "$(exit_code "$n")" = "$expected" ] || fail "davad-vpn.exe $* ended with $(exit_code "$n"), not $expected"
}

# Ends the running instance N with --quit: both exit 0, the lock is gone.
quit_instance() {
  run_client 0 --quit
  wait_for 60 ended "$1" || fail "the instance did not end after --quit"
  [ "$(exit_code "$1")" = 0 ] || fail "the instance ended with $(exit_code "$1")"
  [ ! -e "$data/instance.lock" ] || fail "instance.lock is left after the quit"
}

# A click at X, Y in the main window, or in the window WINDOW.
click_at() {
  xdotool mousemove --window "${3:-$(main_window)}" "$1" "$2" click 1
}

# The wheel turned N notches up or down over the middle of the window.
wheel() {
  xdotool mousemove --window "$(main_window)" 215 400
  xdotool click --repeat "$2" "$([ "$1" = up ] && echo 4 || echo 5)"
}

key() {
  xdotool key --clearmodifiers "$@"
}

# Photographs the window named WINDOW as NAME once it is drawn: two pictures
# in a row alike, and unlike the picture NOT (a page before it), if given.
shoot() {
  local name=$1 title=$2 unlike=${3:-} window deadline=$((SECONDS + 20))
  while :; do
    window=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | tail -n 1)
    if [ -n "$window" ] && import -window "$window" "$shots/$name.png" 2>/dev/null &&
        cmp -s "$shots/$name.png" "$dir/last.png" &&
        { [ -z "$unlike" ] || ! cmp -s "$shots/$name.png" "$shots/$unlike.png"; }; then
      rm -f "$dir/last.png"
      return 0
    fi
    [ -f "$shots/$name.png" ] && mv "$shots/$name.png" "$dir/last.png"
    [ "$SECONDS" -lt "$deadline" ] || fail "the window $title did not settle for the picture $name"
    sleep 0.3
  done
}

# What Windows' data protection opens of store.dat.
store_text() {
  wine "$out/storepeek.exe" "$(winepath -w "$data/store.dat")" 2>"$dir/storepeek.err" | tr -d '\r'
}

# Why the store could not be read back, as storepeek.exe said it.
store_error() {
  tr -d '\r' <"$dir/storepeek.err"
}

# Copies what the log page shows: a click into the log, select all, copy.
log_text() {
  key ctrl+4
  shoot log '^Davad VPN$'
  set_clipboard ''
  click_at 215 400
  key ctrl+a ctrl+c
  wait_for 20 clipboard_holds_text || true
  xclip -o -selection clipboard 2>/dev/null || true
}

# The display's clipboard holds TEXT, served by xclip for as long as the row runs.
set_clipboard() {
  printf '%s' "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
  helpers+=($!)
}

clipboard_holds_text() { [ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]; }

# --- the registry, read with Wine's own "reg" ----------------------------------

INET='HKCU\Software\Microsoft\Windows\CurrentVersion\Internet Settings'
RUN_ONCE='HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce'
RUN='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
CLASSES='HKCU\Software\Classes'
INSTALLED='"C:\Program Files\Davad VPN\davad-vpn.exe"'

# "TYPE VALUE" of the value NAME under KEY ("" for the default one); fails
# when there is none.
reg_value() {
  local listing
  if [ -n "$2" ]; then
    listing=$(wine reg query "$1" /v "$2" 2>/dev/null) || return 1
  else
    listing=$(wine reg query "$1" /ve 2>/dev/null) || return 1
  fi
  tr -d '\r' <<<"$listing" | sed -n "s/^    ${2:-(Default)}    \(REG_[A-Z_]*\)    \{0,1\}/\1 /p" | head -n 1 |
    grep .
}

# The value's text alone.
reg_text() { reg_value "$@" | cut -d' ' -f2-; }

has_reg_value() { reg_value "$@" >/dev/null; }

# The four proxy values of Internet Settings, each with its type or "none".
proxy_values() {
  local name
  for name in ProxyEnable ProxyServer ProxyOverride AutoConfigURL; do
    echo "$name: $(reg_value "$INET" "$name" || echo none)"
  done
}

# A proxy of the user's own, and a PAC address beside it.
seed_user_proxy() {
  wine reg add "$INET" /v ProxyEnable /t REG_DWORD /d 1 /f &&
    wine reg add "$INET" /v ProxyServer /t REG_SZ /d 10.9.8.7:3128 /f &&
    wine reg add "$INET" /v ProxyOverride /t REG_SZ /d 'intranet.example;<local>' /f &&
    wine reg add "$INET" /v AutoConfigURL /t REG_SZ /d http://wpad.example/proxy.pac /f
} >/dev/null 2>&1

# Runs a command line as Windows keeps it in the registry, "%1" replaced by
# ARG, for at most a minute.
run_registered() {
  local line=$1 argument=${2:-} words=() word args=()
  # Backslashes stay as they are in a bash double-quoted word.
  eval "words=($line)"
  for word in "${words[@]}"; do args+=("${word//%1/$argument}"); done
  timeout 60 wine "${args[@]}" >>"$dir/wine.log" 2>&1 </dev/null
}

# --- the fake core ---------------------------------------------------------------

# The fake core as both cores, with the DLLs it loads beside it. The client
# counts a core as started once the TCP table names it the owner of its port.
install_fake_cores() {
  wine "$out/listenerowner.exe" >/dev/null 2>&1 ||
    skip "Wine names no owner of a listening socket in GetExtendedTcpTable, so the client never sees its core start"
  cp "$out/fakecore.exe" "$cores/sing-box.exe"
  cp "$out/fakecore.exe" "$cores/xray.exe"
  cp "$cores"/../*.dll "$cores/"
}

# The record the core that runs the connection wrote once it listened.
core_record() {
  local file
  for file in "$cores"/record-main-*.json; do
    [ -f "$file" ] && jq -e .listenedAt "$file" >/dev/null 2>&1 && { cat "$file"; return 0; }
  done
  return 1
}

# Unix pids of the row's Windows processes whose command line names PATTERN.
prefix_pids() {
  local pid
  for pid in $(pgrep -f "$1" || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && echo "$pid"
  done
  return 0
}

cores_running() { [ -n "$(prefix_pids 'cores.(sing-box|xray)\.exe')" ]; }
cores_gone() { ! cores_running; }

# --- rows ------------------------------------------------------------------------

# The first start: the window, every page and the add dialog on film, the
# data folder made in %APPDATA%, and --quit ending it with exit 0.
row_first_start() {
  [ ! -e "$data" ] || fail "$data exists before the first start"
  local n
  start_client
  n=$started
  wait_ready
  [ -d "$data" ] || fail "no data folder at %APPDATA%\\VodevUVO"
  local page name previous=
  for page in 1 2 3 4; do
    key "ctrl+$page"
    name=$(echo home servers settings logs | cut -d' ' -f"$page")
    shoot "$name" '^Davad VPN$' "$previous"
    previous=$name
  done
  open_apps_page
  shoot apps '^Davad VPN$' logs
  # Paste with nothing on the clipboard opens the add dialog.
  key ctrl+2 ctrl+v
  wait_for 20 has_add_dialog || fail "Ctrl+V with an empty clipboard opened no add dialog"
  shoot add-dialog "$ADD_DIALOG"
  key Escape
  local unique
  unique=$(cd "$shots" && md5sum home.png servers.png settings.png logs.png apps.png add-dialog.png |
    cut -d' ' -f1 | sort -u | wc -l)
  [ "$unique" -eq 6 ] || fail "the five pages and the dialog gave $unique different pictures, not 6"
  quit_instance "$n"
}

# A second start with a link hands it to the running instance and ends.
row_hand_over() {
  local n
  start_client
  n=$started
  wait_ready
  run_client 0 "$LINK"
  # The running instance asks before it adds a server from outside.
  wait_for 20 has_add_dialog || fail "the running instance did not offer the handed-over link"
  shoot hand-over-dialog "$ADD_DIALOG"
  press_add
  wait_for 20 store_has_link || fail "the handed-over server is not in the store: $(store_error)"
  shoot servers-after-hand-over '^Davad VPN$'
  quit_instance "$n"
  store_has_link || fail "the handed-over server is gone after the quit: $(store_error)"
}

store_has_link() { store_text | grep -q "$LINK_ADDRESS"; }

# Two starts at once: one runs, the other hands over and ends with 0.
row_two_at_once() {
  local a b running
  start_client
  a=$started
  start_client
  b=$started
  wait_for 60 ready || fail "neither start showed a window"
  wait_for 30 eval 'ended "$a" || ended "$b"' || fail "both starts still run: two instances"
  if ended "$a"; then running=$b; else running=$a; fi
  ! ended "$running" || fail "both starts ended"
  local other=$((a + b - running))
  [ "$(exit_code "$other")" = 0 ] || fail "the second start ended with $(exit_code "$other")"
  [ "$(xdotool search --onlyvisible --name '^Davad VPN$' | wc -l)" -eq 1 ] || fail "more than one window"
  quit_instance "$running"
}

# A pasted server is kept in store.dat, "DPAPI1" and Windows' data
# protection, and is there after a restart.
row_store() {
  local n
  start_client
  n=$started
  wait_ready
  set_clipboard "$LINK"
  key ctrl+v
  wait_for 20 store_has_link || fail "the pasted server was not read back from store.dat: $(store_error)"
  quit_instance "$n"
  [ "$(head -c 6 "$data/store.dat")" = DPAPI1 ] || fail "store.dat does not begin with DPAPI1"
  ! grep -q "$LINK_ADDRESS" "$data/store.dat" || fail "store.dat holds the server in plain text"
  start_client
  n=$started
  wait_ready
  key ctrl+2
  shoot servers-after-restart '^Davad VPN$'
  quit_instance "$n"
  store_has_link || fail "the server is gone after a restart: $(store_error)"
}

# A damaged store is set aside to store.dat.bad, and the log says so.
row_damaged_store() {
  mkdir -p "$data"
  printf 'DPAPI1 not what Windows protected' >"$data/store.dat"
  cp "$data/store.dat" "$dir/damaged"
  local n text
  start_client
  n=$started
  wait_ready
  text=$(log_text)
  shoot logs-after-damage '^Davad VPN$'
  quit_instance "$n"
  cmp -s "$dir/damaged" "$data/store.dat.bad" || fail "the damaged store was not set aside to store.dat.bad"
  grep -qF 'Не удалось прочитать сохранённые данные — начинаем с чистого листа' <<<"$text" ||
    fail "the log does not say the store was set aside; it shows: $text"
  grep -qF 'store.dat.bad' <<<"$text" || fail "the log does not name store.dat.bad; it shows: $text"
  store_text | grep -q '"profiles":\[\]' || fail "the store written after the damage is not an empty one"
}

# The look chosen in the settings is kept in ui.ini across a restart.
row_look() {
  local n before after
  start_client
  n=$started
  wait_ready
  shoot green '^Davad VPN$'
  before=$(corner_colour)
  key ctrl+3
  choose_black_theme
  wait_for 20 grep -qs '^theme=black' "$data/ui.ini" || fail "ui.ini does not keep the black theme"
  quit_instance "$n"
  start_client
  n=$started
  wait_ready
  shoot black-after-restart '^Davad VPN$'
  after=$(corner_colour)
  [ "$before" != "$after" ] || fail "the window looks as before the change after a restart ($after)"
  quit_instance "$n"
  grep -q '^theme=black' "$data/ui.ini" || fail "the restart lost the theme in ui.ini"
}

# A server pasted by its share link, then "Только браузер (прокси)" and the
# big button on the home page: the core runs and the system proxy is set.
# Leaves the core's record in $record and its mixed port in $port.
connect_in_proxy_mode() {
  set_clipboard "$LINK"
  key ctrl+v
  wait_for 20 store_has_link || fail "the pasted server was not kept: $(store_error)"
  key ctrl+1
  shoot home-with-server '^Davad VPN$'
  click_at 305 478
  shoot proxy-mode '^Davad VPN$' home-with-server
  click_at 190 180
  wait_for 60 core_record >/dev/null || fail "no core listened within 60 s"
  record=$(core_record)
  port=$(jq -r '.config | fromjson | .inbounds[] | select(.type == "mixed" or .protocol == "mixed") |
    .listen_port // .port' <<<"$record")
  [ -n "$port" ] || fail "the core's config has no mixed inbound: $record"
  wait_for 30 eval '[ "$(reg_text "$INET" ProxyServer)" = "127.0.0.1:$port" ]' ||
    fail "ProxyServer is not 127.0.0.1:$port: $(proxy_values)"
  shoot connected '^Davad VPN$'
}

# The proxy set while connected: ours, the logon repair beside it.
check_proxy_set() {
  [ "$(reg_value "$INET" ProxyEnable)" = "REG_DWORD 0x1" ] || fail "ProxyEnable is not 1: $(proxy_values)"
  [ -n "$(reg_text "$INET" ProxyOverride)" ] || fail "no ProxyOverride: $(proxy_values)"
  ! has_reg_value "$INET" AutoConfigURL || fail "AutoConfigURL is left while connected: $(proxy_values)"
  [ "$(reg_text "$RUN_ONCE" VodevUVORestoreProxy)" = "$INSTALLED --restore-proxy" ] ||
    fail "RunOnce VodevUVORestoreProxy is not the repair: $(reg_value "$RUN_ONCE" VodevUVORestoreProxy)"
}

# Connected in proxy mode through the core in cores\, and disconnected: the
# core started as the cores are, the proxy set, then the user's own values
# back exactly and the logon repair gone.
row_connect_proxy() {
  install_fake_cores
  seed_user_proxy || fail "could not seed the user's proxy"
  local before n argv config
  before=$(proxy_values)
  start_client
  n=$started
  wait_ready
  connect_in_proxy_mode
  argv=$(jq -c .argv <<<"$record")
  config=$(jq -r '.argv[-1]' <<<"$record")
  # Each core's own command line, the config last.
  case $(jq -c '.argv[:-1]' <<<"$record"):$(ls "$cores"/record-main-*.json) in
    '["run","--disable-color","-c"]:'*sing-box.json | '["run","-c"]:'*xray.json) ;;
    *) fail "the core was started with $argv" ;;
  esac
  [[ $config == 'C:\users\'*'\AppData\Roaming\VodevUVO\'* ]] || fail "the core's config is outside the data folder: $config"
  grep -qF "$LINK_ADDRESS" <<<"$(jq -r .config <<<"$record")" || fail "the core's config does not lead to the server"
  check_proxy_set
  click_at 190 180
  wait_for 30 eval '[ "$(proxy_values)" = "$before" ]' ||
    fail "disconnect left $(proxy_values | tr '\n' ' ')instead of $(tr '\n' ' ' <<<"$before")"
  ! has_reg_value "$RUN_ONCE" VodevUVORestoreProxy || fail "the RunOnce repair is left after disconnect"
  wait_for 30 cores_gone || fail "the core still runs after disconnect"
  quit_instance "$n"
}

# The client killed while connected: its core dies with it (the job), and
# the logon repair it left puts the user's own proxy back.
row_killed_connected() {
  install_fake_cores
  seed_user_proxy || fail "could not seed the user's proxy"
  local before repair pid
  before=$(proxy_values)
  start_client
  wait_ready
  connect_in_proxy_mode
  check_proxy_set
  cores_running || fail "no core process is seen"
  pid=$(prefix_pids 'davad-vpn\.exe' | head -n 1)
  [ -n "$pid" ] || fail "no client process is seen"
  kill -KILL "$pid"
  wait_for 30 cores_gone || fail "the core outlived the killed client"
  [ "$(reg_text "$INET" ProxyServer)" = "127.0.0.1:$port" ] || fail "the proxy was put back before the repair ran"
  repair=$(reg_text "$RUN_ONCE" VodevUVORestoreProxy) || fail "no RunOnce repair after the kill"
  run_registered "$repair" || fail "the repair $repair failed"
  [ "$(proxy_values)" = "$before" ] ||
    fail "the repair left $(proxy_values | tr '\n' ' ')instead of $(tr '\n' ' ' <<<"$before")"
  ! has_reg_value "$RUN_ONCE" VodevUVORestoreProxy || fail "the RunOnce repair is left after it ran"
}

# The link schemes a first start registers, and the logon entry the
# settings' switch puts in "Run" and takes out.
row_keys() {
  local n scheme
  start_client
  n=$started
  wait_ready
  for scheme in vodevuvo davad; do
    [ "$(reg_value "$CLASSES\\$scheme" '')" = "REG_SZ URL:Davad VPN" ] ||
      fail "$scheme: the class is $(reg_value "$CLASSES\\$scheme" '' || echo none)"
    has_reg_value "$CLASSES\\$scheme" 'URL Protocol' || fail "$scheme: no \"URL Protocol\""
    [ "$(reg_text "$CLASSES\\$scheme\\shell\\open\\command" '')" = "$INSTALLED \"%1\"" ] ||
      fail "$scheme: the command is $(reg_value "$CLASSES\\$scheme\\shell\\open\\command" '' || echo none)"
  done
  ! has_reg_value "$RUN" VodevUVO || fail "a Run entry before autostart was turned on"
  key ctrl+3
  wheel up 30
  shoot settings-top '^Davad VPN$'
  click_at 369 144
  wait_for 20 has_reg_value "$RUN" VodevUVO || fail "turning autostart on wrote no Run entry"
  [ "$(reg_text "$RUN" VodevUVO)" = "$INSTALLED --autostart" ] || fail "the Run entry is $(reg_text "$RUN" VodevUVO)"
  shoot autostart-on '^Davad VPN$' settings-top
  click_at 369 144
  wait_for 20 eval '! has_reg_value "$RUN" VodevUVO' || fail "turning autostart off left the Run entry"
  quit_instance "$n"
}

# A deep link opened through the command the scheme registered hands its
# server to the running instance.
row_deep_link() {
  local n command link
  start_client
  n=$started
  wait_ready
  # Read until Wine's "reg" answers: under load a query can come back empty.
  wait_for 20 eval 'command=$(reg_text "$CLASSES\\davad\\shell\\open\\command" "")' ||
    fail "no davad scheme registered"
  link=davad://import/$(printf '%s' "$LINK" | base64 -w0)
  run_registered "$command" "$link" || fail "the registered command $command ended with a failure"
  wait_for 20 has_add_dialog || fail "the running instance did not offer the deep link's server"
  shoot deep-link-dialog "$ADD_DIALOG"
  press_add
  wait_for 20 store_has_link || fail "the deep link's server is not in the store: $(store_error)"
  quit_instance "$n"
}

# "Приложения: Настроить" on the settings page scrolled to the top and then
# five notches down, at the window's first size.
open_apps_page() {
  key ctrl+3
  wheel up 30
  wheel down 5
  click_at 343 562
}

# The add dialog's "Добавить". Without a window manager, Wine may take the
# first click on a dialog just shown only as the one that activates it: a
# dialog still open then gets the click a user would give it again.
press_add() {
  click_at 330 282 "$(add_dialog)"
  wait_for 5 eval '! has_add_dialog' || click_at 330 282 "$(add_dialog)"
  wait_for 20 eval '! has_add_dialog' || fail "the add dialog stayed open after \"Добавить\""
}

# The theme's list on the settings page at the window's first size: a click
# opens it, and the entry below the current one is "Чёрная". Had the list
# not opened yet, the same keys choose it in the closed list.
choose_black_theme() {
  click_at 305 407
  key Down Return
}

corner_colour() {
  local window
  window=$(main_window)
  import -window "$window" -crop 1x1+8+8 -format '%[pixel:p{0,0}]' info:
}

run_row() {
  row=$1 dir=$out/$1
  local status=0
  (
    row_world
    trap row_end EXIT
    "row_$row"
  ) || status=$?
  if [ "$status" -eq 0 ]; then
    echo "PASS $row"
  elif [ "$status" -eq 3 ]; then
    status=0
  else
    echo "     (screenshots and logs: $dir)" >&2
  fi
  return "$status"
}

make_template
failed=0
for row in "${rows[@]}"; do
  run_row "$row" || failed=1
done
rm -rf "$out/template"
echo "== screenshots: $out/*/shots"
exit "$failed"
