#!/bin/sh
# The include graph between the folders of the programs: one line for each folder that
# includes another, with how many #include lines do so, and a mark on every arrow that does
# not point down the layers of ARCHITECTURE.md ("UP" to a higher layer, "SIDEWAYS" to a
# sibling of the same layer). Run from the root of the tree:
#   sh tools/include_graph.sh           the programs' own sources
#   sh tools/include_graph.sh --tests   the tests' sources and fixtures too
# Without --tests, the exit status is 1 when an arrow does not point down. Then the units of
# the programs (NAME.h with NAME.cpp) are checked for circles of includes between them: each
# circle is printed ("CIRCLE: a -> b -> a"), and the exit status is 1 when there is one.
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
done | (awk -v tests=$tests '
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
  }') || folders_bad=1

# Circles between units: a lower unit never uses a higher one.
find platform utility viewer -name '*.h' -o -name '*.cpp' | sort | while read -r f; do
  case "$f" in *_test.cpp | */test_*.h | *_fixture.h) continue ;; esac
  unit=${f%.*}
  sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" |
    while read -r inc; do
      case "$inc" in */*) [ "${inc%.*}" = "$unit" ] || echo "$unit ${inc%.*}" ;; esac
    done
done | sort -u | awk '
  { out[$1] = out[$1] " " $2; units[$1] = 1; units[$2] = 1 }
  function visit(u,   n, k, list, v, i, path) {
    state[u] = 1; stack[++depth] = u
    n = split(out[u], list, " ")
    for (k = 1; k <= n; k++) {
      v = list[k]
      if (state[v] == 1) {
        path = v
        for (i = depth; i >= 1 && stack[i] != v; i--) path = stack[i] " -> " path
        print "CIRCLE: " v " -> " path
        bad = 1
      } else if (state[v] == 0) {
        visit(v)
      }
    }
    depth--; state[u] = 2
  }
  END { for (u in units) if (state[u] == 0) visit(u); exit bad }' || circles=1

[ -z "${folders_bad:-}" ] || [ $tests = yes ] || exit 1
[ -z "${circles:-}" ] || exit 1
