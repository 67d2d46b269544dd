#!/usr/bin/env bash
# Makes the game's sound files under assets/sounds/: tones and noises synthesised with
# sox, spoken prompts with Festival's HTS voice (Debian festival, festvox-us-slt-hts).
# Run after changing a sound here; the WAV files it writes are committed, so players and
# CI never need Festival or sox. The same run writes the same files (fixed noise seed;
# the HTS voice is deterministic).
#   tools/make_sounds.sh [OUT_DIR]
set -euo pipefail
out="${1:-$(dirname "$0")/../assets/sounds}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
. "$(dirname "$0")/sound_lib.sh"

# The engine's looped layers, outside and in the cab.
"$(dirname "$0")/make_engine_sounds.sh" "$out"
# The engine start, 2 s as the cab waits before the engine runs: the starter cranks (its
# motor's whine, the compression strokes at 10 a second), the engine catches and its
# firing runs up to idle, fading as the running engine's own sound takes over.
sx -n "${raw[@]}" "$tmp/crank.wav" synth 0.95 pinknoise vol 0.5 lowpass 1200 highpass 60 tremolo 10 85 fade h 0.03 0.95 0.15 pad 0 1.05
sx -n "${raw[@]}" "$tmp/starter.wav" synth 0.95 sawtooth 190-240 vol 0.08 lowpass 1500 fade h 0.02 0.95 0.2 pad 0 1.05
sx -n "${raw[@]}" "$tmp/catch_tone.wav" synth 1.25 sawtooth 14-30 vol 0.5 lowpass 300 fade h 0.08 1.25 0.35 pad 0.75 0
sx -n "${raw[@]}" "$tmp/catch_knock.wav" synth 1.25 pinknoise vol 0.5 synth 1.25 exp amod 14-30 0 0 8 bandpass 1600 1.2q fade h 0.05 1.25 0.35 pad 0.75 0
sx -m -v 1 "$tmp/crank.wav" -v 1 "$tmp/starter.wav" -v 1 "$tmp/catch_tone.wav" -v 1.4 "$tmp/catch_knock.wav" "$tmp/engine_start.wav"
level "$tmp/engine_start.wav" "$out/engine_start.wav" -18
# A two-tone air horn, looped while held: tones of 71 and 56 samples a period, so that
# the 0.9 s loop (19880 samples) holds whole periods of both and joins without a click.
# (one common period more at the start warms the filter up and is cut off).
sx -r 22050 -n "${raw[@]}" "$tmp/horn.wav" synth 23856s sawtooth 310.56338 sawtooth 393.75 remix - vol 0.4 lowpass 2500 trim 3976s
from_zero "$tmp/horn.wav" "$tmp/horn0.wav"
sx "$tmp/horn0.wav" "${fmt[@]}" "$out/horn.wav" norm -3
sx -n "${fmt[@]}" "$out/beep.wav" synth 0.18 sine 1000 pad 0 0.32 norm -6
sx -n "${fmt[@]}" "$out/reverse_beep.wav" synth 0.45 sine 1300 pad 0 0.45 norm -6
# The brakes applied: air let into the brake chambers, sharp at first, then dying.
sx -n "${fmt[@]}" "$out/brake.wav" synth 1.2 whitenoise vol 0.4 highpass 3000 lowpass 9000 fade p 0.01 1.2 1.0 norm -9
# The toll barrier's pneumatics: a hiss of air, then the arm's thump as it stops.
sx -n "${raw[@]}" "$tmp/barrier_air.wav" synth 0.8 pinknoise vol 0.4 highpass 1500 fade q 0.02 0.8 0.5
sx -n "${raw[@]}" "$tmp/barrier_thump.wav" synth 0.15 sine 70 brownnoise remix - vol 0.4 lowpass 300 fade h 0.004 0.15 0.12
sx "$tmp/barrier_air.wav" "$tmp/barrier_thump.wav" "${fmt[@]}" "$out/door.wav" norm -6
# The train loops while it passes: 2 s holding whole periods of its 70 Hz and its 2.5 Hz
# beat, the noise's end faded into its start.
sx -r 22050 -n "${raw[@]}" "$tmp/train.wav" synth 2.1 brownnoise sawtooth 70 remix - vol 0.4 lowpass 800 tremolo 2.5 70
loop "$tmp/train.wav" "$tmp/train_loop.wav" 44100 2205
sx "$tmp/train_loop.wav" "${fmt[@]}" "$out/train.wav" norm -4
sx -n "${fmt[@]}" "$out/alarm.wav" synth 0.5 square 880 square 660 remix - vol 0.4 pad 0 0.1 lowpass 3000 norm -8
sx -n "${fmt[@]}" "$out/belt_click.wav" synth 0.05 whitenoise vol 0.4 highpass 3000 fade 0 0.05 0.04 norm -4
sx -n "${fmt[@]}" "$out/gear.wav" synth 0.25 brownnoise vol 0.4 lowpass 1500 fade 0 0.25 0.2 norm -8
sx -n "${fmt[@]}" "$out/click.wav" synth 0.04 sine 1800 fade 0 0.04 0.035 norm -6
sx -n "${fmt[@]}" "$out/error.wav" synth 0.35 square 200 vol 0.4 lowpass 1200 fade 0 0.35 0.1 norm -8
# Rising notes, each faded at its ends so that neither a note change nor the end clicks.
note() { echo "synth $1 sine $2 fade h 0.004 $1 0.03"; }
# shellcheck disable=SC2046
sx -n "${fmt[@]}" "$out/unlock.wav" $(note 0.12 660) : $(note 0.12 880) : $(note 0.2 1320) norm -6
# shellcheck disable=SC2046
sx -n "${fmt[@]}" "$out/complete.wav" $(note 0.15 523) : $(note 0.15 659) : $(note 0.15 784) : $(note 0.4 1046) norm -6

# Road sounds: rumble strips and a passing vehicle.
"$(dirname "$0")/make_road_sounds.sh" "$out"

# The indicator relay: the tick as the lamp comes on and the softer tock as it goes off,
# 90 flashes a minute (a loop of 0.667 s, silent at both ends).
sx -n "${raw[@]}" "$tmp/tick.wav" synth 0.012 whitenoise vol 0.6 synth 0.012 sine mix 2900 fade p 0 0.012 0.011 highpass 900
sx -n "${raw[@]}" "$tmp/tock.wav" synth 0.012 whitenoise vol 0.4 synth 0.012 sine mix 1700 fade p 0 0.012 0.011 highpass 600
sx "$tmp/tick.wav" "$tmp/tick_pad.wav" pad 0.004 0.317
sx "$tmp/tock.wav" "$tmp/tock_pad.wav" pad 0 0.322
sx "$tmp/tick_pad.wav" "$tmp/tock_pad.wav" "$tmp/relay.wav" trim 0 14700s
sx "$tmp/relay.wav" "${fmt[@]}" "$out/indicator.wav" norm -6

# Air brakes: the valve's sharp release as the vehicle comes to rest after braking, a hiss
# that falls away over a second.
sx -n "${raw[@]}" "$tmp/hiss.wav" synth 1.1 whitenoise vol 0.3 highpass 1800 equalizer 5200 1.2q 6 fade p 0.01 1.1 0.95
sx -n "${raw[@]}" "$tmp/chuff.wav" synth 0.12 pinknoise vol 0.5 lowpass 700 fade p 0.003 0.12 0.1 pad 0 0.98
sx -m -v 1 "$tmp/hiss.wav" -v 0.8 "$tmp/chuff.wav" "$tmp/air_brake.wav"
level "$tmp/air_brake.wav" "$out/air_brake.wav" -22

# Door pneumatics: the valve's hiss, the leaf sliding on its rail, the thud at the stop.
# Closing ends on the softer thump of the rubber seals.
door() {
    local name="$1" thud_hz="$2" thud_db="$3"
    sx -n "${raw[@]}" "$tmp/valve.wav" synth 0.35 whitenoise vol 0.5 highpass 2500 fade p 0.01 0.35 0.25 pad 0 0.9
    sx -n "${raw[@]}" "$tmp/slide.wav" synth 0.7 brownnoise vol 0.5 lowpass 900 highpass 120 tremolo 11 30 fade h 0.15 0.7 0.2 pad 0.2 0.35
    sx -n "${raw[@]}" "$tmp/thud.wav" synth 0.25 sine "$thud_hz" vol "${thud_db}dB" fade p 0.004 0.25 0.24 lowpass 300 pad 0.9 0.1
    sx -m -v 1 "$tmp/valve.wav" -v 1 "$tmp/slide.wav" -v 1 "$tmp/thud.wav" "$tmp/$name.wav"
    level "$tmp/$name.wav" "$out/$name.wav" -22
}
door door_open 70 -2
door door_close 55 -6

# Ambience: a bed looped quietly for as long as its part of the world is shown, with
# calls on top that the scene's sound_scatter places at random times (birds over the
# countryside; cars, a horn far off in the town), so nothing comes round at a period the
# ear can catch. The beds' slow swells go a whole number of times round a loop, so the
# join does not swell. Town: far-off traffic, a low hum that swells and settles (10 s).
# Countryside: wind in the grass (12 s).
sx -n "${raw[@]}" "$tmp/town.wav" synth 10.2 brownnoise vol 0.5 lowpass 500 highpass 40 tremolo 0.2 40
sx -n "${raw[@]}" "$tmp/hum.wav" synth 10.2 pinknoise vol 0.2 bandpass 1200 1.5q tremolo 0.3 50
sx -m -v 1 "$tmp/town.wav" -v 1 "$tmp/hum.wav" "$tmp/town_mix.wav"
loop "$tmp/town_mix.wav" "$tmp/town_loop.wav" 220500 4410
level "$tmp/town_loop.wav" "$out/ambience_town.wav" -30
sx -n "${raw[@]}" "$tmp/wind.wav" synth 12.2 pinknoise vol 0.5 bandpass 500 0.6q tremolo 0.1666667 60
loop "$tmp/wind.wav" "$tmp/country_loop.wav" 264600 4410
level "$tmp/country_loop.wav" "$out/ambience_country.wav" -30
# Bird calls, each its own file, starting and ending at rest: a double chirp, a trill, a
# falling whistle with a short answer, a rising warble. The scatter varies their pitch.
call() { sx "$tmp/$1.wav" "${fmt[@]}" "$out/$1.wav" highpass 1500 fade h 0.005 0 0.02 pad 0.01 0.02 norm -6; }
chirp() { echo "synth $1 sine $2 fade h 0.008 $1 0.03"; }
# shellcheck disable=SC2046
sx -n "${raw[@]}" "$tmp/bird_chirp.wav" $(chirp 0.08 3800-4500) pad 0 0.06 : $(chirp 0.09 3900-4700)
sx -n "${raw[@]}" "$tmp/bird_trill.wav" synth 0.5 sine 4200-3900 tremolo 27 95 fade h 0.05 0.5 0.12
# shellcheck disable=SC2046
sx -n "${raw[@]}" "$tmp/bird_whistle.wav" $(chirp 0.32 3200-2500) pad 0 0.09 : $(chirp 0.1 2900)
sx -n "${raw[@]}" "$tmp/bird_warble.wav" synth 0.45 sine 3300-4300 synth 0.45 sine amod 16 40 fade h 0.04 0.45 0.1
for b in bird_chirp bird_trill bird_whistle bird_warble; do call "$b"; done
# The town's calls: a car passing on a road further off (its tyres' roar rising and
# falling away, no engine note close enough to hear) and a short horn a few streets away.
sx -n "${raw[@]}" "$tmp/far_car.wav" synth 3 brownnoise vol 0.5 lowpass 700 highpass 60 synth 3 sine amod 0.1667 100 \
    fade h 0.8 3 1.4
level "$tmp/far_car.wav" "$out/traffic_far.wav" -24
sx -n "${raw[@]}" "$tmp/far_horn.wav" synth 0.35 sawtooth 370 sawtooth 466 remix - vol 0.3 lowpass 900 lowpass 900 \
    fade h 0.03 0.35 0.12 pad 0 0.3 reverb 40 50 60
sx "$tmp/far_horn.wav" "${fmt[@]}" "$out/horn_far.wav" trim 0 0.6 fade h 0 0.6 0.2 norm -6

# Spoken prompts (their captions are set on the clips in the scenes). Festival's HTS
# voice, trimmed, then coloured for where it comes from: the navigation voice plain, the
# bus's own announcements through its PA (telephone band, a little drive and the bus's
# interior), the cab's warning voice after a chime.
speak() { echo "$2" | text2wave -eval '(voice_cmu_us_slt_arctic_hts)' -o "$tmp/$1_tts.wav"; }
trimmed() { sx "$tmp/$1_tts.wav" "${raw[@]}" "$tmp/$1_t.wav" silence 1 0.02 0.3% reverse silence 1 0.02 0.3% reverse; }
navigation() {
    speak "$1" "$2"; trimmed "$1"
    sx "$tmp/$1_t.wav" "$tmp/$1_c.wav" highpass 120 equalizer 2800 1q 2 pad 0.05 0.12
    level "$tmp/$1_c.wav" "$out/$1.wav" -20
}
pa() {
    speak "$1" "$2"; trimmed "$1"
    sx "$tmp/$1_t.wav" "$tmp/$1_c.wav" highpass 350 lowpass 3400 overdrive 6 12 equalizer 1800 1q 3 pad 0.05 0.3 reverb 25 50 30 pad 0 0.05
    level "$tmp/$1_c.wav" "$out/$1.wav" -20
}
navigation turn_left "Turn left ahead."
navigation turn_right "Turn right ahead."
navigation please "Please mind the road."
pa door_prompt "Please open the door for the passengers."
pa announcement "Next stop: Market Square. Please hold on while the bus is moving."

# The seat-belt warning loops while the belt is open: two chime tones (no louder than the
# words, which the chime would otherwise drown), the words, a pause.
sx -n "${raw[@]}" "$tmp/chime.wav" synth 0.5 sine 740 vol 0.2 fade p 0 0.5 0.45 : synth 0.6 sine 587 vol 0.2 fade p 0 0.6 0.55
speak seat_belt "Please fasten your seat belt."; trimmed seat_belt
sx "$tmp/seat_belt_t.wav" "$tmp/seat_belt_v.wav" highpass 150 lowpass 5000 rate 22050
sx "$tmp/chime.wav" "$tmp/seat_belt_v.wav" "$tmp/seat_belt_c.wav" pad 0 1.2
level "$tmp/seat_belt_c.wav" "$out/seat_belt.wav" -20

ls -l "$out"
