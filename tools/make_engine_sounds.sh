#!/usr/bin/env bash
# Makes the engine's looped layers with sox: a six-cylinder diesel heard at four points
# across the revs (idle, low, mid, high), once as heard from outside and once through
# the cab. The desktop player cross-fades the four by the revs and plays them all at the
# vehicle controller's engine pitch, so every layer of one view holds the same firing
# note: the layers differ in load (knock, roar, turbo whine), the pitch carries the revs.
#
# The cab's pitch range is 0.227..1.27 where the outside one is 0.75..1.75, so the cab
# layers are made 3.3 times higher: at idle both views then fire at about 30 Hz, and the
# slowed-down cab layers lose their top end as an engine heard through a bulkhead does.
#
# Seamless loops: every periodic part repeats a whole number of times in the loop, and
# the noise's end is cross-faded into its start (loop in sound_lib.sh). tools/make_sounds.sh runs this with the other sounds.
#   tools/make_engine_sounds.sh [OUT_DIR]
set -euo pipefail
out="${1:-$(dirname "$0")/../assets/sounds}"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

. "$(dirname "$0")/sound_lib.sh"

preroll=2205  # filter warm-up, cut off
fadelen=2205  # the loop's cross-fade, 0.1 s

# layer NAME PERIOD LOOP_PERIODS RMS_DB PART...
# PERIOD is the firing period in samples; each PART is "DB|synth args|effects" and is
# made PERIOD-exact (its tones are whole multiples or fractions of the firing note).
layer() {
    local name="$1" period="$2" periods="$3" rms="$4"; shift 4
    local len=$((period * periods))
    local total=$((preroll + len + fadelen))
    local mix=() i=0
    for part in "$@"; do
        IFS='|' read -r db synth effects <<<"$part"
        # shellcheck disable=SC2086
        sx -r 22050 -n "${raw[@]}" "$tmp/p$i.wav" synth ${total}s $synth vol "$((db - 12))dB" $effects
        mix+=(-v 1 "$tmp/p$i.wav")
        i=$((i + 1))
    done
    if [ "$i" -gt 1 ]; then sx -m "${mix[@]}" "$tmp/a.wav"; else cp "$tmp/p0.wav" "$tmp/a.wav"; fi
    sx "$tmp/a.wav" "$tmp/b.wav" trim ${preroll}s
    loop "$tmp/b.wav" "$tmp/loop.wav" "$len" "$fadelen"
    level "$tmp/loop.wav" "$out/$name.wav" "$rms"
}

# engine VIEW PERIOD BRIGHT N: the four layers of one view. f is the firing note; the half
# and third orders are the cylinder-to-cylinder unevenness that makes a diesel lumpy at
# idle. BRIGHT scales the filters (the cab layers are played slower, so made brighter).
engine() {
    local view="$1" p="$2" b="$3"
    local f h t
    f=$(awk -v p="$p" 'BEGIN { printf "%.6f", 22050 / p }')
    h=$(awk -v f="$f" 'BEGIN { printf "%.6f", f / 2 }')
    t=$(awk -v f="$f" 'BEGIN { printf "%.6f", f / 3 }')
    lp() { awk -v x="$1" -v b="$b" 'BEGIN { printf "%d", x * b }'; }
    local n="$4"
    # N firing periods, a multiple of 6 so that the half and third orders close too.
    layer "engine_${view}_idle" "$p" "$n" -16 \
        "-4|sawtooth $f|lowpass $(lp 300)" \
        "-6|sine $h|" \
        "-14|sine $t|" \
        "-2|pinknoise synth exp amod $f 0 0 8|bandpass $(lp 1600) 1.2q" \
        "-16|brownnoise synth sine amod $t 0 0 60|lowpass $(lp 400)"
    layer "engine_${view}_low" "$p" "$n" -16 \
        "-4|sawtooth $f|lowpass $(lp 500)" \
        "-9|sine $h|" \
        "-10|square $(awk -v f="$f" 'BEGIN { printf "%.6f", 2 * f }')|lowpass $(lp 600)" \
        "-4|pinknoise synth exp amod $f 0 0 12|bandpass $(lp 1400) 1q" \
        "-14|brownnoise|lowpass $(lp 600)"
    layer "engine_${view}_mid" "$p" "$n" -16 \
        "-5|sawtooth $f|lowpass $(lp 900)" \
        "-12|sine $h|" \
        "-9|sawtooth $(awk -v f="$f" 'BEGIN { printf "%.6f", 2 * f }')|lowpass $(lp 1200)" \
        "-10|pinknoise synth exp amod $f 0 0 20|bandpass $(lp 1200) 0.8q" \
        "-12|brownnoise|lowpass $(lp 1000)"
    layer "engine_${view}_high" "$p" "$n" -16 \
        "-6|sawtooth $f|lowpass $(lp 1400)" \
        "-8|sawtooth $(awk -v f="$f" 'BEGIN { printf "%.6f", 2 * f }')|lowpass $(lp 1800)" \
        "-10|sawtooth $(awk -v f="$f" 'BEGIN { printf "%.6f", 3 * f }')|lowpass $(lp 2200)" \
        "-9|pinknoise|bandpass $(lp 900) 0.7q" \
        "-30|sine $(awk -v f="$f" 'BEGIN { printf "%.6f", 48 * f }')|" \
        "-11|brownnoise|lowpass $(lp 1600)"
}

# Outside: firing at 39.4 Hz at pitch 1 (560 samples), loops of 1.52 s. Cab: 131.25 Hz
# (168 samples), loops of 1.37 s (6 s as heard at idle).
engine out 560 1.0 60
engine cab 168 1.1 180
