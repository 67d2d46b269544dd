#!/usr/bin/env bash
# Makes the two road sounds of the driving scene with sox: the rumble strips' drumming
# under the tyres and a vehicle passing close by. tools/make_sounds.sh runs it with the
# other sounds; on its own it writes only these two.
#   tools/make_road_sounds.sh [OUT_DIR]
set -euo pipefail
out="${1:-$(dirname "$0")/../assets/sounds}"
mkdir -p "$out"
fmt=(-r 22050 -c 1 -b 16 -e signed-integer)

# Tyres over the strips: low noise drummed at 14 Hz, 1.2 s as the scene's clip says.
sox -n "${fmt[@]}" "$out/rumble.wav" synth 1.2 brownnoise sine 55 remix - vol 0.5 lowpass 350 tremolo 14 95 fade 0.02 1.2 0.3 norm -4
# A passing vehicle: a swell of road noise, rising then falling, 1.5 s.
sox -n "${fmt[@]}" "$out/passing.wav" synth 1.5 pinknoise brownnoise remix - vol 0.4 lowpass 1400 fade q 0.7 1.5 0.8 norm -6
