#!/bin/sh
# Stands in for davad-vpn-service.exe; tests copy it under that name. Each run
# appends a line "<pid> <arguments>" to "<own path>.args" and exits with the
# code in "<own path>.exit" (0 when absent). With "<own path>.hang" it never
# ends. Ending with 0, "--install" and "--uninstall" add or remove the
# stand-in's service "VodevUVOService".
self=$0
echo "$$ $*" >>"$self.args"
[ -e "$self.hang" ] && exec sleep 600
code=$(cat "$self.exit" 2>/dev/null || echo 0)
if [ "$code" = 0 ]; then
  services=${DAVAD_SIM_ROOT:-${TMPDIR:-/tmp}/davad-sim-$(id -u)}/services
  # The stand-in keeps its folders to the user alone.
  case "$1" in
    --install) (umask 077 && mkdir -p "$services") && : >"$services/VodevUVOService" ;;
    --uninstall) rm -f "$services/VodevUVOService" ;;
  esac
fi
exit "$code"
