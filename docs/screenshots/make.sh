#!/usr/bin/env bash
# Renders the README's screenshots from the scenario scripts beside this file, in the
# high picture preset; a script whose name ends in _low in the low one:
#   docs/screenshots/make.sh [path/to/heavyroute]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="${1:-$here/../../build/dev/heavyroute}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
for s in "$here"/*.scn; do
    name="$(basename "$s" .scn)"
    quality=high
    [[ "$name" == *_low ]] && quality=low
    "$exe" --size 1280x720 --quality "$quality" --screenshot "$here/$name.png" --scenario "$s" &
done
wait
