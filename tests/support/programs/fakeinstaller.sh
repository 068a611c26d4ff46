#!/bin/sh
# Stands in for the update installer; tests copy it under the installer's name.
# Each run appends a line "<pid> <arguments>" to "<own path>.args", creates
# "<own path>.held" when its own file is locked against writers while it runs,
# and exits with the code in "<own path>.exit" (0 when absent).
echo "$$ $*" >>"$0.args"
flock -n "$0" true 2>/dev/null || : >"$0.held"
exit "$(cat "$0.exit" 2>/dev/null || echo 0)"
