#!/usr/bin/env bash
# Makes the game's sound files under assets/sounds/: tones and noises synthesised with
# sox, spoken prompts with espeak-ng. Run once after changing a sound here; the WAV files
# it writes are committed, so players and CI never need espeak-ng or sox.
#   tools/make_sounds.sh [OUT_DIR]
set -euo pipefail
out="${1:-$(dirname "$0")/../assets/sounds}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# 22.05 kHz, mono, 16-bit: small files that OpenAL plays as they are.
fmt=(-r 22050 -c 1 -b 16 -e signed-integer)
post() { local name="$1"; shift; sox "$tmp/$name.wav" "${fmt[@]}" "$out/$name.wav" "$@"; }

# Engine loops: a low rumble with its harmonics; the high clip is the same engine revving.
sox -n "${fmt[@]}" "$out/engine_idle.wav" synth 1.0 sawtooth 42 sawtooth 63 brownnoise remix - vol 0.4 lowpass 500 norm -6
sox -n "${fmt[@]}" "$out/engine_high.wav" synth 1.0 sawtooth 95 sawtooth 142 brownnoise remix - vol 0.4 lowpass 1200 norm -6
sox -n "${fmt[@]}" "$out/engine_start.wav" synth 1.6 sawtooth 30-60 brownnoise remix - vol 0.4 lowpass 700 tremolo 18 60 fade 0 1.6 0.3 norm -4
# A two-tone air horn, looped while held.
sox -n "${fmt[@]}" "$out/horn.wav" synth 0.8 sawtooth 311 sawtooth 392 remix - vol 0.4 lowpass 2500 norm -3
sox -n "${fmt[@]}" "$out/beep.wav" synth 0.18 sine 1000 pad 0 0.32 norm -6
sox -n "${fmt[@]}" "$out/reverse_beep.wav" synth 0.45 sine 1300 pad 0 0.45 norm -6
sox -n "${fmt[@]}" "$out/indicator.wav" synth 0.03 square 2200 fade 0 0.03 0.02 pad 0 0.37 norm -8
sox -n "${fmt[@]}" "$out/brake.wav" synth 1.2 pinknoise vol 0.4 highpass 2500 fade 0.05 1.2 0.6 norm -10
sox -n "${fmt[@]}" "$out/door.wav" synth 1.0 brownnoise vol 0.4 lowpass 900 fade 0.05 1.0 0.4 tremolo 3 40 norm -6
sox -n "${fmt[@]}" "$out/train.wav" synth 2.0 brownnoise sawtooth 70 remix - vol 0.4 lowpass 800 tremolo 2.5 70 norm -4
sox -n "${fmt[@]}" "$out/alarm.wav" synth 0.5 square 880 square 660 remix - vol 0.4 pad 0 0.1 lowpass 3000 norm -8
sox -n "${fmt[@]}" "$out/seat_belt.wav" synth 0.25 sine 740 pad 0 0.25 norm -8
sox -n "${fmt[@]}" "$out/belt_click.wav" synth 0.05 whitenoise vol 0.4 highpass 3000 fade 0 0.05 0.04 norm -4
sox -n "${fmt[@]}" "$out/gear.wav" synth 0.25 brownnoise vol 0.4 lowpass 1500 fade 0 0.25 0.2 norm -8
sox -n "${fmt[@]}" "$out/click.wav" synth 0.04 sine 1800 fade 0 0.04 0.035 norm -6
sox -n "${fmt[@]}" "$out/error.wav" synth 0.35 square 200 vol 0.4 lowpass 1200 fade 0 0.35 0.1 norm -8
sox -n "${fmt[@]}" "$out/unlock.wav" synth 0.12 sine 660 : synth 0.12 sine 880 : synth 0.2 sine 1320 norm -6
sox -n "${fmt[@]}" "$out/complete.wav" synth 0.15 sine 523 : synth 0.15 sine 659 : synth 0.15 sine 784 : synth 0.4 sine 1046 norm -6

# Road sounds: rumble strips and a passing vehicle.
"$(dirname "$0")/make_road_sounds.sh" "$out"

# Spoken prompts (their captions are set on the clips in the scenes).
say() {
    local name="$1" words="$2"
    espeak-ng -v en-us -s 150 -p 45 -w "$tmp/$name.wav" "$words"
    post "$name" norm -3
}
say turn_left "Turn left"
say turn_right "Turn right"
say door_prompt "Please open the door for the passengers"
say announcement "Next stop. Please hold on while the bus is moving."
say please "Please"

ls -l "$out"
