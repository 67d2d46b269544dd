#!/usr/bin/env bash
# ThreadSanitizer run of the scenarios with adverts (whose network raises its events on
# a worker thread) and of the monkey, in the tree build/tsan. Fails on any race report.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=build/tsan
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHR_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build "$tree" -j "$(nproc)" --target heavyroute
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
ctest --test-dir "$tree" -R '^(scenario/ads/|monkey/)' --output-on-failure -j "$(nproc)"
