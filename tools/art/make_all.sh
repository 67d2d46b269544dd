#!/usr/bin/env bash
# Remakes every model under assets/models/ from the scripts beside this one, with Blender
# run headless (a tools-only dependency: building, testing and playing use the committed
# .glb files). Each script writes one file; the output is the same bytes on every run.
#
#   tools/art/make_all.sh [NAME...]      (default: every model)
set -euo pipefail
cd "$(dirname "$0")"
out=../../assets/models
mkdir -p "$out"
names=("$@")
[ ${#names[@]} -eq 0 ] && names=(bus truck tractor cars train crossing booth props people buildings garage cab parking shelter)
for n in "${names[@]}"; do
  log=$(mktemp)
  if ! blender -b --factory-startup -P "$n.py" -- "$out/$n.glb" >"$log" 2>&1 || ! grep -q "Finished glTF 2.0 export" "$log"; then
    tail -n 30 "$log"
    rm -f "$log"
    echo "art: $n.py failed" >&2
    exit 1
  fi
  rm -f "$log"
  echo "art: $out/$n.glb ($(stat -c %s "$out/$n.glb") bytes)"
done
