#!/bin/sh
# make demo: copy the sample gradebook into a scratch folder and let ORVU work on it.
set -eu
build=${1:-build}
orvu="$(pwd)/$build/bin/orvu"
demo="$build/demo"

rm -rf "$demo"
mkdir -p "$demo"
cp -Rp samples/. "$demo/"  # keeping their dates, which the exports carry
cd "$demo"

# Commands stand out in bold on a terminal; through a pipe they are plain text.
if [ -t 1 ]; then bold=$(printf '\033[1m'); plain=$(printf '\033[0m'); else bold=; plain=; fi
show() {
  printf '\n%s$ %s%s\n' "$bold" "$*" "$plain"
}

show "orvu '*.ORX' a     (export every base-edition course to comma-delimited .ASC)"
"$orvu" '*.ORX' a </dev/null || true

show "orvu '*.ORP' s     (export every Plus-edition course to System Data Format .SDF)"
"$orvu" '*.ORP' s </dev/null || true

show "ls   (the targets sit beside their sources, in upper case)"
ls

for f in *.ASC; do
  [ -f "$f" ] || continue
  show "head -n 3 $f | cut -c1-150"
  head -n 3 "$f" | cut -c1-150
  break
done
for f in *.SDF; do
  [ -f "$f" ] || continue
  show "head -n 2 $f | cut -c1-120   (fixed-width lines of 236 bytes)"
  head -n 2 "$f" | cut -c1-120
  break
done
show "orvu '*.*' f     (a final report for every student of every course)"
"$orvu" '*.*' f </dev/null || true

if [ -f REPORT01.FIN ]; then
  show "the first page of REPORT01.FIN   (up to its form feed)"
  awk '/\f/ { sub(/\f.*/, ""); print; exit } { print }' REPORT01.FIN | tr -d '\r'
fi
printf '\nThe demo folder is %s\n' "$(pwd)"
