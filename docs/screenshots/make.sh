#!/usr/bin/env bash
# Renders the README's screenshots from the scenario scripts beside this file:
#   docs/screenshots/make.sh [path/to/heavyroute]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
exe="${1:-$here/../../build/dev/heavyroute}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
for s in "$here"/*.scn; do
    name="$(basename "$s" .scn)"
    "$exe" --size 1280x720 --screenshot "$here/$name.png" --scenario "$s" &
done
wait
