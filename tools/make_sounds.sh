#!/usr/bin/env bash
# Makes the game's sound files under assets/sounds/: tones and noises synthesised with
# sox, spoken prompts with Festival's HTS voice (festival, festvox-us-slt-hts). Run once
# after changing a sound here; the WAV files it writes are committed, so players and CI
# never need Festival or sox.
#   tools/make_sounds.sh [OUT_DIR]
set -euo pipefail
out="${1:-$(dirname "$0")/../assets/sounds}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# 22.05 kHz, mono, 16-bit: small files that OpenAL plays as they are.
fmt=(-r 22050 -c 1 -b 16 -e signed-integer)
post() { local name="$1"; shift; sox "$tmp/$name.wav" "${fmt[@]}" "$out/$name.wav" "$@"; }

# Engine loops, a diesel: a firing pulse (a narrow square) with its low harmonics, a
# knock at the firing rate (noise gated by the pulse) and a breath of intake noise. The
# loops are whole numbers of firing periods, so they join without a click.
diesel() {  # diesel NAME FIRING_HZ BRIGHTNESS_HZ
    local name="$1" f="$2" bright="$3"
    sox -n "${fmt[@]}" "$tmp/$name-tone.wav" synth 1.0 square "$f" 0 0 20 square "$(echo "$f * 2" | bc)" 0 0 30 \
        sine "$f" remix - vol 0.3 lowpass "$bright"
    sox -n "${fmt[@]}" "$tmp/$name-knock.wav" synth 1.0 brownnoise vol 0.3 tremolo "$f" 90 highpass 120 \
        lowpass "$(echo "$bright * 2" | bc)"
    sox -m "$tmp/$name-tone.wav" "$tmp/$name-knock.wav" "${fmt[@]}" "$out/$name.wav" norm -6
}
# Four layers, made at revs spread evenly from idle (700) to the highest (2500), which the
# game cross-fades: a six-cylinder fires three times a revolution.
diesel engine_idle 35 420
diesel engine_low 65 700
diesel engine_mid 95 1000
diesel engine_high 125 1400
sox -n "${fmt[@]}" "$out/engine_start.wav" synth 1.6 sawtooth 30-60 brownnoise remix - vol 0.4 lowpass 700 tremolo 18 60 fade 0 1.6 0.3 norm -4
# A two-tone air horn, looped while held.
sox -n "${fmt[@]}" "$out/horn.wav" synth 0.8 sawtooth 311 sawtooth 392 remix - vol 0.4 lowpass 2500 norm -3
sox -n "${fmt[@]}" "$out/beep.wav" synth 0.18 sine 1000 pad 0 0.32 norm -6
sox -n "${fmt[@]}" "$out/reverse_beep.wav" synth 0.45 sine 1300 pad 0 0.45 norm -6
# The indicator relay: a click as it closes and a softer one as it opens, once a blink.
sox -n "${fmt[@]}" "$tmp/tick.wav" synth 0.012 whitenoise vol 0.4 highpass 1800 lowpass 6000 fade 0 0.012 0.01
sox -n "${fmt[@]}" "$tmp/tock.wav" synth 0.012 whitenoise vol 0.4 highpass 900 lowpass 3500 fade 0 0.012 0.01 vol 0.6
sox "$tmp/tick.wav" -p pad 0 0.34 | sox - "$tmp/tock.wav" "${fmt[@]}" "$out/indicator.wav" pad 0 0.34 norm -8
# Air brakes: the hiss of air let out of the brake chambers, sharp at first, then dying.
sox -n "${fmt[@]}" "$out/brake.wav" synth 1.2 whitenoise vol 0.4 highpass 3000 lowpass 9000 fade p 0.01 1.2 1.0 norm -9
# The door's pneumatics: a hiss of air, then the leaves' thump as they stop.
sox -n "${fmt[@]}" "$tmp/door_air.wav" synth 0.8 pinknoise vol 0.4 highpass 1500 fade q 0.02 0.8 0.5
sox -n "${fmt[@]}" "$tmp/door_thump.wav" synth 0.15 sine 70 brownnoise remix - vol 0.4 lowpass 300 fade 0 0.15 0.12
sox "$tmp/door_air.wav" "$tmp/door_thump.wav" "${fmt[@]}" "$out/door.wav" norm -6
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
# Quiet ambience loops: the town (far traffic, a distant horn) and the countryside
# (wind in the grass, a few bird calls). Played low under the engine.
sox -n "${fmt[@]}" "$tmp/town_hum.wav" synth 8 brownnoise vol 0.4 lowpass 400 tremolo 0.15 30
sox -n "${fmt[@]}" "$tmp/town_horn.wav" synth 0.3 sawtooth 330 lowpass 1200 vol 0.08 pad 5.2 2.5
sox -m "$tmp/town_hum.wav" "$tmp/town_horn.wav" "${fmt[@]}" "$out/ambience_town.wav" fade 0.5 8 0.5 norm -18
sox -n "${fmt[@]}" "$tmp/country_wind.wav" synth 8 pinknoise vol 0.4 bandpass 500 400 tremolo 0.1 60
sox -n "${fmt[@]}" "$tmp/country_bird.wav" synth 0.12 sine 3200-4200 : synth 0.1 sine 3800-3000 pad 3 4.78
sox -m "$tmp/country_wind.wav" "$tmp/country_bird.wav" "${fmt[@]}" "$out/ambience_country.wav" fade 0.5 8 0.5 norm -18

# Spoken prompts in Festival's HTS voice (their captions are set on the clips in the
# scenes): a touch slower than its default, as a driving instructor speaks.
say() {
    local name="$1" words="$2"
    echo "$words" | text2wave -eval "(voice_cmu_us_slt_arctic_hts)" -eval "(Parameter.set 'Duration_Stretch 1.08)" \
        -o "$tmp/$name.wav"
    post "$name" highpass 80 norm -3
}
say turn_left "Turn left"
say turn_right "Turn right"
say door_prompt "Please open the door for the passengers"
say announcement "Next stop. Please hold on while the bus is moving."
say please "Please"

ls -l "$out"
