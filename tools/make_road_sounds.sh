#!/usr/bin/env bash
# Makes the two road sounds of the driving scene with sox: the rumble strips' drumming
# under the tyres and a vehicle passing close by. tools/make_sounds.sh runs it with the
# other sounds; on its own it writes only these two.
#   tools/make_road_sounds.sh [OUT_DIR]
set -euo pipefail
out="${1:-$(dirname "$0")/../assets/sounds}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/sound_lib.sh"

# Tyres on the rumble strips: road roar drummed at 30 Hz by the grooves, with the body's
# low boom under it, 1.2 s as the scene's clip says.
sx -n "${raw[@]}" "$tmp/roar.wav" synth 1.2 pinknoise vol 0.5 lowpass 1400 highpass 80 synth 1.2 square amod 30 0 0 35 fade h 0.05 1.2 0.4
sx -n "${raw[@]}" "$tmp/boom.wav" synth 1.2 sine 60 vol 0.3 synth 1.2 sine amod 30 fade h 0.05 1.2 0.4
sx -m -v 1 "$tmp/roar.wav" -v 1 "$tmp/boom.wav" "$tmp/rumble.wav"
level "$tmp/rumble.wav" "$out/rumble.wav" -16

# A passing vehicle: a swell of road noise, rising then falling, 1.5 s.
sx -n "${fmt[@]}" "$out/passing.wav" synth 1.5 pinknoise brownnoise remix - vol 0.4 lowpass 1400 fade q 0.7 1.5 0.8 norm -6
