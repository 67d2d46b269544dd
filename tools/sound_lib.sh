# Shared by the sound scripts in tools/: sox with a fixed random seed, the game's sample
# format, and loudness levelling. Sourced, not run.

# -R: the same noise and dither on every run, so the committed files change only when
# a script does.
sx() { sox -R "$@"; }
# 22.05 kHz, mono, 16-bit: small files that OpenAL plays as they are.
fmt=(-r 22050 -c 1 -b 16 -e signed-integer)
# Intermediate files: float, so that steps do not clip or dither one another.
raw=(-r 22050 -c 1 -b 32 -e floating-point)

# level IN OUT RMS_DB: writes IN to OUT in the game's format with its RMS level at
# RMS_DB dBFS, so that clips of one kind sound equally loud; a clip whose peaks would
# then pass -1 dBFS gets only the gain that leaves them there (and says so).
level() {
    local in="$1" out="$2" target="$3" rms peak gain
    rms=$(sox "$in" -n stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
    peak=$(sox "$in" -n stats 2>&1 | awk '/^Pk lev dB/ { print $4 }')
    gain=$(awk -v t="$target" -v r="$rms" -v p="$peak" 'BEGIN { g = t - r; if (p + g > -1) g = -1 - p; printf "%.2f", g }')
    awk -v t="$target" -v r="$rms" -v g="$gain" 'BEGIN { if (r + g < t - 0.05) printf "%s: %.1f dBFS RMS, held under %.1f by its peaks\n", ARGV[1], r + g, t }' "$out" >&2
    sx "$in" "${fmt[@]}" "$out" gain "$gain"
}

# loop IN OUT LEN FADE: a seamless loop of LEN samples from IN, which holds at least
# LEN + FADE samples: the FADE samples after the loop's end are cross-faded into its
# start, so the last sample runs on into the first as the sound itself would. Linear
# fades, so a tone that repeats a whole number of times in LEN passes them unchanged.
# The loop is then turned to begin at a zero crossing (from_zero).
loop() {
    local in="$1" out="$2" len="$3" fade="$4" d
    d="$(mktemp -d)"
    sx "$in" "$d/head.wav" trim 0 "${fade}s" fade t "${fade}s"
    sx "$in" "$d/tail.wav" trim "${len}s" "${fade}s" fade t 0 "${fade}s" "${fade}s"
    sx -m -v 1 "$d/head.wav" -v 1 "$d/tail.wav" "$d/x.wav"
    sx "$in" "$d/body.wav" trim "${fade}s" "$((len - fade))s"
    sx "$d/x.wav" "$d/body.wav" "$d/joined.wav"
    from_zero "$d/joined.wav" "$out"
    rm -rf "$d"
}

# from_zero IN OUT: the same loop turned to begin where it crosses zero most gently within
# its first twentieth (which keeps what the script placed at the start there), so that
# starting it from silence does not click (the game fades a stopped sound out, but
# OpenAL starts one at its first sample). A loop turned round is the same loop.
from_zero() {
    local in="$1" out="$2" at n
    n=$(soxi -s "$in")
    read -r at n < <(sox "$in" -t dat - | awk -v limit=$((n / 20)) '
        /^;/ { next }
        { v = $2; if (i > 0 && i < limit && (prev < 0) != (v < 0)) { c = (v < 0 ? -v : v) + (v - prev < 0 ? prev - v : v - prev)
              if (best == "" || c < best) { best = c; at = i } }
          prev = v; i++ }
        END { print (at == "" ? 0 : at), i }')
    if [ "$at" -eq 0 ]; then
        cp "$in" "$out"
        return
    fi
    local d
    d="$(mktemp -d)"
    sx "$in" "$d/a.wav" trim "${at}s"
    sx "$in" "$d/b.wav" trim 0 "${at}s"
    sx "$d/a.wav" "$d/b.wav" "$out"
    rm -rf "$d"
}
