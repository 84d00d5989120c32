#!/bin/sh
# Prints the moment the shipped files are dated by, in seconds since 1970 (UTC), so that two
# builds of one commit give the same manual pages and the same package: SOURCE_DATE_EPOCH when
# it is set, else the time of the source tree's last commit, else (a source tree without git)
# the date of the changelog's latest entry.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd -P)
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "$SOURCE_DATE_EPOCH"
  exit 0
fi
if [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null)" = "$top" ] &&
   git -C "$top" log -1 --format=%ct 2>/dev/null; then
  exit 0
fi
date -u -d "$(sed -n 's/^ -- .*>  //p' "$top/packaging/changelog" | head -n 1)" +%s
