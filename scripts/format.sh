#!/usr/bin/env bash
# Formats the project's own C++ files with the repository's .clang-format and
# clang-format 14 (`make format`), or lists the files that differ from it and fails
# (`make format-check`, the first step of `make test`).
#
#   scripts/format.sh [--check]
#
# The files are the sources and headers git knows of (committed, staged, or new and not
# ignored) under the code folders, so build trees and anything outside them are never
# touched, nor links. A file made by a program is left out by a path in `generated` below.
set -euo pipefail
cd "$(dirname "$0")/.."
export LC_ALL=C

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "format.sh: unknown option '$1' (usage: scripts/format.sh [--check])" >&2; exit 2 ;;
esac

# Another version lays out some constructs differently, so only 14 is accepted.
tool=""
for t in clang-format-14 clang-format; do
  if command -v "$t" >/dev/null && "$t" --version | grep -q 'version 14\.'; then
    tool="$t"
    break
  fi
done
if [ -z "$tool" ]; then
  echo "format.sh: clang-format 14 is needed (scripts/install-deps.sh installs clang-format-14)" >&2
  exit 2
fi

folders=(engine platform game app tests bench tools)
# Extended regular expressions over paths of files that a program writes.
generated=('/generated/' '\.gen\.(h|cpp)$')

list_files() {
  git ls-files --cached --others --exclude-standard -- "${folders[@]}" |
    grep -E '\.(cpp|h)$' |
    { if [ ${#generated[@]} -gt 0 ]; then grep -v -E "$(IFS='|'; echo "${generated[*]}")"; else cat; fi; } |
    sort -u |
    while IFS= read -r f; do [ -f "$f" ] && [ ! -L "$f" ] && printf '%s\n' "$f"; done
}

mapfile -t files < <(list_files)
if [ ${#files[@]} -eq 0 ]; then
  echo "format.sh: no C++ files found (run it inside the git checkout)" >&2
  exit 2
fi

if [ "$check" = 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P 4 "$tool" -i --style=file
  echo "format: ${#files[@]} files formatted with $tool"
  exit 0
fi

# One file at a time, so the report names the files and not each changed line.
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 1 -P 4 sh -c '"$0" --dry-run --Werror --style=file "$1" >/dev/null 2>&1 || printf "%s\n" "$1"' "$tool" |
  sort)
if [ ${#differ[@]} -gt 0 ]; then
  printf '  %s\n' "${differ[@]}"
  echo "format-check: ${#differ[@]} of ${#files[@]} files differ from .clang-format (make format rewrites them)"
  exit 1
fi
echo "format-check: ${#files[@]} files match .clang-format"
