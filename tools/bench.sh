#!/bin/sh
# make bench: run every benchmark program that the build made.
set -eu
build=${1:-build-release}
found=0
for b in "$build"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue  # programs only, not the build's folders
  found=1
  printf '\n== %s\n' "$(basename "$b")"
  "$b"
done
[ "$found" -eq 1 ] || echo "No benchmarks built yet."
