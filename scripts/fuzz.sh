#!/usr/bin/env bash
# Builds the libFuzzer targets (clang-14, ASan+UBSan, CMake preset fuzz in build/fuzz) and runs each for
# a bounded time from its seed corpus. Fails on a crash, a hang (one input over 10 s), a
# leak or a sanitizer report; the input that did it is left in build/fuzz/findings/.
#
#   scripts/fuzz.sh [SECONDS_EACH] [TARGET...]     (default 30 s, every target)
#   FUZZ_SECONDS=N sets the time the same way (make fuzz FUZZ_SECONDS=N); JOBS=N limits
#   the parallel compile jobs (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-${FUZZ_SECONDS:-30}}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene_loader settings_store scenario_parser deployment_config input_bindings model_reader player_settings)

tree=build/fuzz  # the preset "fuzz" of CMakePresets.json
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}" --target "${targets[@]/#/fuzz_}"

# A fixed seed (default 1; HR_FUZZ_SEED, or its older name FUZZ_SEED, sets another) makes
# a run try the same inputs in the same order on every machine, so CI repeats what passed
# here; pass another seed to explore.
seed="${HR_FUZZ_SEED:-${FUZZ_SEED:-1}}"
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
  echo "== fuzz_$t: ${seconds} s, seed $seed"
  start=$(date +%s)
  if ! "$tree/tests/fuzz/fuzz_$t" -seed="$seed" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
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
