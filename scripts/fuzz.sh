#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan+UBSan, tree build/fuzz) and runs each for
# a bounded time from its seed corpus. Fails on a crash, a hang (one input over 10 s), a
# leak or a sanitizer report; the input that did it is left in build/fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     (default 30 s, every target)
#   FUZZ_SECONDS=N sets the time the same way (make fuzz FUZZ_SECONDS=N).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${FUZZ_SECONDS:-30}}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene_loader settings_store scenario_parser deployment_config input_bindings model_reader player_settings)

tree=build/fuzz
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DHR_FUZZ=ON -DHR_BUILD_TESTS=OFF -DHR_BUILD_BENCH=OFF >/dev/null
cmake --build "$tree" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$tree/findings"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:symbolize=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=()
for t in "${targets[@]}"; do
  # What the fuzzer learns goes here; the seeds stay as they are. It starts afresh each
  # run (FUZZ_KEEP_CORPUS=1 keeps it): replaying a grown corpus of whole scenes would
  # eat the bounded time.
  work="$tree/corpus/$t"
  [ "${FUZZ_KEEP_CORPUS:-0}" = 1 ] || rm -rf "$work"
  mkdir -p "$work"
  echo "== fuzz_$t: ${seconds} s"
  start=$(date +%s)
  # A fixed seed (FUZZ_SEED, default 1) makes a run try the same inputs in the same order
  # on every machine, so CI repeats what passed here; pass another seed to explore.
  if ! "$tree/tests/fuzz/fuzz_$t" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$tree/findings/$t-" \
       "$work" "tests/fuzz/corpus/$t" >"$tree/fuzz_$t.log" 2>&1; then
    tail -n 60 "$tree/fuzz_$t.log"
    failed+=("$t")
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$tree/fuzz_$t.log" | grep -o '[0-9]*$' || echo "?")
  echo "   $((  $(date +%s) - start )) s, ${runs} inputs"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: findings in ${failed[*]} (inputs in $tree/findings/)"
  exit 1
fi
echo "fuzz: no findings"
