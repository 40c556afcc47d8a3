#!/usr/bin/env bash
# Runs the libFuzzer targets of build-fuzz/: first every input in tests/fuzz-corpus/<target>/ (each
# crash ever found is kept there), then a seeded run of SECONDS (default 30) per target. Inputs that
# crash land in build-fuzz/crashes/; add them to the regression corpus once fixed.
#   scripts/fuzz.sh [SECONDS] [extra libFuzzer flags…]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-30}"
shift || true
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p build-fuzz/crashes
status=0
for target in template records settings; do
  bin=build-fuzz/fuzz/fuzz_$target
  corpus=tests/fuzz-corpus/$target
  seeds=()
  [ "$target" = template ] && seeds=(resources/Level resources/prefabs)
  echo "== fuzz_$target: regression corpus ($(ls "$corpus" | wc -l) inputs)"
  if ! "$bin" -runs=0 -rss_limit_mb=4096 "$corpus" 2>build-fuzz/fuzz_$target.regress.log; then
    tail -40 build-fuzz/fuzz_$target.regress.log
    status=1
    continue
  fi
  work=build-fuzz/work-$target
  mkdir -p "$work"
  echo "== fuzz_$target: ${SECONDS_EACH}s seeded run"
  if ! "$bin" -seed=1 -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=4096 -max_len=200000 \
      -artifact_prefix=build-fuzz/crashes/$target- -print_final_stats=1 "$@" \
      "$work" "$corpus" "${seeds[@]}" 2>build-fuzz/fuzz_$target.log; then
    tail -60 build-fuzz/fuzz_$target.log
    status=1
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" build-fuzz/fuzz_$target.log | tail -2
  fi
done
exit $status
