#!/bin/sh
# Runs every libFuzzer program of a fuzzing build for a bounded time, several at once:
#   sh fuzz/run_fuzzers.sh BUILD_DIR SECONDS
# Each starts from its corpus and regressions (fuzz/corpus/NAME, fuzz/regressions/NAME) and
# writes what it finds into BUILD_DIR/fuzz-work/NAME, never into the tree. A crash, a leak,
# a sanitizer report or a broken promise fails the run; the input that shows it is kept in
# BUILD_DIR/fuzz-artifacts/ and belongs in fuzz/regressions/NAME/ once the fault is mended.
# Prints, for each target, the inputs it executed, then "fuzz: N passed, N failed".
set -u
cd "$(dirname "$0")/.."
build=${1:?usage: run_fuzzers.sh BUILD_DIR SECONDS}
seconds=${2:-30}
work="$build/fuzz-work"
artifacts="$build/fuzz-artifacts"
mkdir -p "$work" "$artifacts"

programs=$(ls "$build"/fuzz/*_fuzz 2>/dev/null)
if [ -z "$programs" ]; then
  echo "no fuzz programs in $build/fuzz (build the target 'fuzzers' with ORVU_FUZZ)" >&2
  exit 1
fi

# As many at once as there are cores, but at least one.
parallel=$(nproc 2>/dev/null || echo 2)
[ "$parallel" -ge 1 ] || parallel=1

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

run_one() {
  name=$1
  mkdir -p "$work/$name"
  # A target may have no regressions yet.
  regressions=""
  [ -d "fuzz/regressions/$name" ] && regressions="fuzz/regressions/$name"
  "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" \
    "$work/$name" "fuzz/corpus/$name" $regressions \
    >"$work/$name.log" 2>&1
  echo $? >"$work/$name.status"
}

running=0
for program in $programs; do
  name=$(basename "$program" _fuzz)
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait
    running=0
  fi
done
wait

passed=0
failed=0
printf '%-14s %14s  %s\n' "target" "inputs run" "result"
for program in $programs; do
  name=$(basename "$program" _fuzz)
  log="$work/$name.log"
  status=$(cat "$work/$name.status" 2>/dev/null || echo 1)
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  reports=$(grep -c -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|deadly signal|broken promise|ERROR: libFuzzer' "$log")
  if [ "$status" -eq 0 ] && [ "$reports" -eq 0 ]; then
    result="ok"
    passed=$((passed + 1))
  else
    result="FAILED (exit $status, $reports reports)"
    failed=$((failed + 1))
  fi
  printf '%-14s %14s  %s\n' "$name" "${executed:-?}" "$result"
done

if [ "$failed" -gt 0 ]; then
  for program in $programs; do
    name=$(basename "$program" _fuzz)
    status=$(cat "$work/$name.status" 2>/dev/null || echo 1)
    [ "$status" -eq 0 ] && continue
    echo
    echo "---- $name ($work/$name.log) ----"
    grep -n -E 'ERROR|runtime error|broken promise|deadly signal|SUMMARY|Test unit written' \
      "$work/$name.log" | head -n 20
  done
  echo
  echo "Inputs that fail are in $artifacts/; once mended, add each to fuzz/regressions/TARGET/."
fi
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
