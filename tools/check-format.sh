#!/bin/sh
# The style check: every C++ file git tracks is as clang-format (.clang-format at the root)
# writes it. Lists the files that are not, and fails; `sh tools/check-format.sh --fix`
# formats them in place.
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  echo "$files" | xargs clang-format -i
  exit 0
fi
bad=""
for f in $files; do
  clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad="$bad $f"
done
if [ -n "$bad" ]; then
  echo "Not formatted as .clang-format says (sh tools/check-format.sh --fix formats them):"
  for f in $bad; do echo "  $f"; done
  exit 1
fi
echo "Style: every C++ file is formatted."
