#!/bin/sh
# Stands in for the update installer; tests copy it under the installer's name.
# Each run appends a line "<pid> <arguments>" to "<own path>.args" and exits
# with the code in "<own path>.exit" (0 when absent).
echo "$$ $*" >>"$0.args"
exit "$(cat "$0.exit" 2>/dev/null || echo 0)"
