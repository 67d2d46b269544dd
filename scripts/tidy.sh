#!/usr/bin/env bash
# clang-tidy 14 with the repository's .clang-tidy over the project's own sources, using
# the compile commands of the dev tree (build/dev, configured first when it is not yet).
# Fails on any finding. Not part of `make test`: it takes minutes.
#
#   scripts/tidy.sh [FILE...]      (default: every source file of the dev build)
#   JOBS=N runs N files at a time (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

for t in clang-tidy-14 run-clang-tidy-14; do
  command -v "$t" >/dev/null || { echo "tidy.sh: $t is needed (scripts/install-deps.sh --tidy)" >&2; exit 2; }
done
[ -f build/dev/compile_commands.json ] || cmake --preset dev >/dev/null

# run-clang-tidy takes regular expressions over absolute paths.
root="$(pwd)"
if [ $# -gt 0 ]; then
  patterns=()
  for f in "$@"; do patterns+=("^$(realpath "$f")\$"); done
else
  patterns=("^$root/(engine|platform|game|app|tests|bench)/.*\\.cpp\$")
fi
run-clang-tidy-14 -quiet -p build/dev -clang-tidy-binary clang-tidy-14 -j "${JOBS:-4}" "${patterns[@]}"
