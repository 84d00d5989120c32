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

show "orvu '*.ORX' d     (export every base-edition course to a dBase table .DBF)"
"$orvu" '*.ORX' d </dev/null || true

show "orvu '*.ORP' r     (every mark, every test and the class statistics: .RAW, .WTS, .STA)"
"$orvu" '*.ORP' r </dev/null || true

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
for f in *.DBF; do
  [ -f "$f" ] || continue
  show "od -A d -t u1 -N 12 $f   (version 3; today: years since 1900, month, day; records; 481; 235)"
  od -A d -t u1 -N 12 "$f"
  break
done
for f in *.RAW; do
  [ -f "$f" ] || continue
  stem=${f%.RAW}
  show "head -n 2 $f | cut -c1-150   (ten fields, then 90 mark columns)"
  head -n 2 "$f" | cut -c1-150
  show "head -n 3 $stem.WTS"
  head -n 3 "$stem.WTS"
  show "cat $stem.STA"
  cat "$stem.STA"
  break
done

show "orvu '*.*' f     (a final report for every student of every course)"
cat <<'NOTE'
  FRE-1D1.ORX is a course file of the gradebook's version 2.0 ("cp" on its
  first line). The exports and the conversions read it; the final report and
  templates need version 2.2 or later, so ORVU refuses it ("Cannot process .ORX
  files prior to version 2.2"), takes the usual answer Y to "Try the next
  file?" on each of the report's two walks through the files, and reports on
  the other nine classes. The exit status is then 3: some files not done.
NOTE
"$orvu" '*.*' f </dev/null || true

if [ -f REPORT01.FIN ]; then
  show "the first page of REPORT01.FIN   (up to its form feed)"
  awk '/\f/ { sub(/\f.*/, ""); print; exit } { print }' REPORT01.FIN | tr -d '\r'
fi

show "orvu PHYS-4U1.ORP x   (convert a Plus-edition class to the base edition; the caution takes Y)"
"$orvu" PHYS-4U1.ORP x </dev/null || true

show "orvu ENG-2G2.ORX t   (a template for next term: the tests without the students)"
"$orvu" ENG-2G2.ORX t </dev/null || true

show "orvu ENG-2G2.ORX e   (the class list as a fixed-width roster)"
"$orvu" ENG-2G2.ORX e </dev/null || true
show "head -n 3 ENG-2G2.ROS"
head -n 3 ENG-2G2.ROS

show "mv ENG-2G2@.ORX ENG-3G2.ORX; cp ENG-2G2.ROS ENG-3G2.ROS   (next term's class, this term's tests)"
mv ENG-2G2@.ORX ENG-3G2.ORX
cp ENG-2G2.ROS ENG-3G2.ROS
show "orvu ENG-3G2.ROS x   (the roster back in: into the template, which keeps its tests)"
"$orvu" ENG-3G2.ROS x </dev/null || true

printf '\nThe demo folder is %s\n' "$(pwd)"
