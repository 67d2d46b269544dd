#!/usr/bin/env bash
# ThreadSanitizer run of the scenarios with adverts (whose network raises its events on
# a worker thread) and of the monkey, in the tree build/tsan (CMake preset "tsan", which
# holds the flags, the one target and the tests). Fails on any race report. JOBS=N
# limits the parallel jobs (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
