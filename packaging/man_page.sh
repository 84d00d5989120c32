#!/bin/sh
# man_page.sh PAGE PROGRAM ARGUMENTS...: makes the manual page PAGE with PROGRAM (the build's
# orvuman_man_page) and its ARGUMENTS, dated by the source's date (source_date.sh), and beside
# it PAGE.gz as it is installed: compressed without a name or time of its own.
set -eu
page=$1
program=$2
shift 2
epoch=$(sh "$(dirname "$0")/source_date.sh")
"$program" --output "$page" --date "$(date -u -d "@$epoch" +%Y-%m-%d)" "$@"
gzip -9 -n -c "$page" >"$page.gz.part"
mv -f "$page.gz.part" "$page.gz"
