#!/bin/sh
# The include graph between the folders of the programs: one line for each folder that
# includes another, with how many #include lines do so, and a mark on every arrow that does
# not point down the layers of ARCHITECTURE.md ("UP" to a higher layer, "SIDEWAYS" to a
# sibling of the same layer). Run from the root of the tree:
#   sh tools/include_graph.sh           the programs' own sources
#   sh tools/include_graph.sh --tests   the tests' sources and fixtures too
# Without --tests, the exit status is 1 when an arrow does not point down.
set -eu
tests=no
[ "${1:-}" = "--tests" ] && tests=yes

find platform utility viewer testing -name '*.h' -o -name '*.cpp' | sort | while read -r f; do
  case "$f" in
    *_test.cpp | */test_*.h | *_fixture.h | testing/*) [ $tests = yes ] || continue ;;
  esac
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
    while read -r inc; do
      case "$inc" in */*) echo "$(dirname "$f") $(dirname "$inc")" ;; esac
    done
done | awk -v tests=$tests '
  # The layers, bottom up; the three job folders are one layer, and so are the viewer'"'"'s
  # lower folders. testing/ sits above everything a test builds on.
  BEGIN {
    rank["platform"] = 0
    rank["utility/base"] = 1; rank["utility/gradebook"] = 2
    rank["utility/exports"] = 3; rank["utility/convert"] = 3; rank["utility/report"] = 3
    rank["utility/driver"] = 4
    rank["viewer/store"] = 1; rank["viewer/screen"] = 1; rank["viewer/launch"] = 1
    rank["viewer/ui"] = 2
    rank["testing"] = 9
  }
  $1 != $2 { count[$1 " -> " $2]++; from[$1 " -> " $2] = $1; to[$1 " -> " $2] = $2 }
  END {
    bad = 0
    for (edge in count) {
      a = from[edge]; b = to[edge]; mark = ""
      if ((a in rank) && (b in rank) && b != "testing") {
        if (rank[b] > rank[a]) mark = "  UP"
        else if (rank[b] == rank[a]) mark = "  SIDEWAYS"
      }
      if (mark != "" && tests == "no") bad = 1
      printf "%s (%d)%s\n", edge, count[edge], mark | "sort"
    }
    close("sort")
    exit bad
  }'
