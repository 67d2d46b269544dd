#!/usr/bin/env bash
# The Node build plays the same game as the native one: `--autoplay all` gives the same
# table (level, completed, game seconds, chances, note) from both; only the real-time
# column and the speed line differ.
#
#   tests/web/same_autoplay.sh NATIVE_HEAVYROUTE NODE_HEAVYROUTE_JS ASSETS
set -euo pipefail
native="$1" web="$2" assets="$3"
[ -x "$native" ] || { echo "no native build at $native (build the dev preset first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
table() { awk '/game s per real s/ { next } /^(pick|parking) / { $5 = "" } { print }'; }
"$native" --assets "$assets" --autoplay all | table >"$work/native"
node --no-experimental-fetch "$web" --assets "$assets" --autoplay all | table >"$work/web"
if ! diff -u "$work/native" "$work/web"; then
  echo "the Node build's autoplay table differs from the native build's" >&2
  exit 1
fi
echo "same table: $(grep -c yes "$work/web") levels completed"
