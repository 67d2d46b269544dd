#!/usr/bin/env bash
# Every performance figure of the game in one table, each beside its goal with a pass or
# fail mark: the physics layer against bare Bullet, the headless autopilot's speed and
# memory, the driving scene's load, the start to the first physics step, the desktop
# client's frame times and memory on the software renderer in both picture presets, in a
# window and off screen (and the low one at dusk, headlights and street lamps lit), its
# start to the first frame, the empty engine frame.
# Builds an optimised tree of its own (CMake preset "bench", build/bench). Whole-process
# figures are the median of N runs (--runs N, default 3). The table is printed at the end
# and kept in build/bench/results.txt. Not part of `make test`: figures depend on the
# machine and on what else it is doing, so the load average is printed with them.
# JOBS=N limits the parallel compile jobs (default: every CPU).
#
#   bench/run_all.sh [--runs N]
set -uo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$ROOT/build/bench"
RUNS=3
while [ $# -gt 0 ]; do
    case "$1" in
        --runs|-n) RUNS="${2:-}"; shift 2 ;;
        --runs=*) RUNS="${1#--runs=}"; shift ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "run_all.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
    esac
done
if ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
    echo "run_all.sh: --runs needs a positive whole number" >&2
    exit 2
fi
for tool in cmake ninja python3 /usr/bin/time taskset node; do
    command -v "$tool" >/dev/null || { echo "run_all.sh: $tool is needed" >&2; exit 2; }
done
# The page's figures drive Chromium through puppeteer-core, which install-deps fetches.
if [ ! -d "$ROOT/tests/web/node_modules/puppeteer-core" ]; then
    echo "run_all.sh: tests/web has no puppeteer-core; run scripts/install-deps.sh (or npm ci in tests/web)" >&2
    exit 2
fi

LOAD_START=$(cut -d' ' -f1-3 /proc/loadavg)
STARTED=$(date -u +%Y-%m-%dT%H:%M:%SZ)
echo "== load average at start: $LOAD_START ($(nproc) CPUs); $RUNS run(s) of each whole-process figure"

echo "== building $BUILD (CMake preset bench: Release, benchmarks on)"
(cd "$ROOT" && cmake --preset bench >/dev/null && cmake --build --preset bench -j "${JOBS:-$(nproc)}" | tail -n 1) || exit 1
GAME="$BUILD/heavyroute"
ASSETS="$ROOT/assets"

echo "== building the web builds (build/web-node, build/web)"
(cd "$ROOT" && cmake --preset web-node >/dev/null && cmake --build build/web-node -j "$(nproc)" | tail -n 1 \
    && cmake --preset web >/dev/null && cmake --build build/web-tree -j "$(nproc)" | tail -n 1) || exit 1

WORK=$(mktemp -d "${TMPDIR:-/tmp}/heavyroute-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
# No operator's deployment override: every machine runs the same game.
mkdir -p "$WORK/config"
export XDG_CONFIG_HOME="$WORK/config"
FIGURES="$WORK/figures"   # lines of "key value", one value a run
: >"$FIGURES"

note() { echo "$1 $2" >>"$FIGURES"; }

# Runs the desktop client: client QUALITY offscreen|window COMMAND...; `low` on two
# cores and two renderer threads, `high` on all of them.
client() {
    local quality=$1 where=$2
    shift 2
    local pin=()
    [ "$quality" = low ] && pin=(env LP_NUM_THREADS=2 taskset -c 0,1)
    if [ "$where" = window ]; then
        SDL_VIDEODRIVER=x11 HEAVYROUTE_STARTUP_TIME=1 xvfb-run -a -s "-screen 0 1280x720x24" "${pin[@]}" "$@"
    else
        SDL_VIDEODRIVER=offscreen HEAVYROUTE_STARTUP_TIME=1 "${pin[@]}" "$@"
    fi
}

# The figures a program printed, by a Python pattern with one group: "key<TAB>pattern".
grab() {  # grab FILE KEY REGEX
    python3 - "$1" "$2" "$3" >>"$FIGURES" <<'EOF'
import re, sys
path, key, pattern = sys.argv[1:4]
text = open(path, errors="replace").read()
for m in re.finditer(pattern, text):
    print(key, m.group(1))
EOF
}
peak_rss() { grab "$1" "$2" 'Maximum resident set size \(kbytes\): (\d+)'; }

echo "== physics: the engine layer against bare Bullet, stepped in turns ($RUNS repetitions)"
"$BUILD/bench/bench_physics" --benchmark_filter='^physics_step_paired(/|$)' --benchmark_repetitions="$RUNS" \
    --benchmark_out="$WORK/physics.json" --benchmark_out_format=json >"$WORK/physics.txt" 2>&1 \
    || echo "   bench_physics failed: $(tail -n 3 "$WORK/physics.txt")"

echo "== scene load of \"gameplay\" and in-process start to the first step ($RUNS repetitions)"
"$BUILD/bench/bench_scene_load" --benchmark_repetitions="$RUNS" \
    --benchmark_out="$WORK/scene.json" --benchmark_out_format=json >"$WORK/scene.txt" 2>&1 \
    || echo "   bench_scene_load failed: $(tail -n 3 "$WORK/scene.txt")"

echo "== empty engine frame ($RUNS repetitions)"
"$BUILD/bench/bench_engine_frame" --benchmark_repetitions="$RUNS" \
    --benchmark_out="$WORK/frame.json" --benchmark_out_format=json >"$WORK/frame.txt" 2>&1 \
    || echo "   bench_engine_frame failed: $(tail -n 3 "$WORK/frame.txt")"

for i in $(seq "$RUNS"); do
    echo "== run $i of $RUNS: process start to the first physics step, headless"
    out="$WORK/first_step_$i.txt"
    if "$GAME" --assets "$ASSETS" --time-to-first-step >"$out" 2>&1; then
        grab "$out" first_step 'first physics step after ([0-9.]+) ms'
    else
        echo "   failed: $(tail -n 2 "$out")"
    fi

    echo "== run $i of $RUNS: --autoplay all, headless"
    out="$WORK/autoplay_$i.txt"
    /usr/bin/time -v "$GAME" --assets "$ASSETS" --autoplay all >"$out" 2>&1
    rc=$?
    [ $rc -eq 0 ] || echo "   exit code $rc: $(grep -E 'levels not completed|error' "$out" | head -n 2)"
    grab "$out" autoplay_speed '([0-9.]+) game s per real s'
    grab "$out" autoplay_failed '(\d+) of \d+ levels not completed'
    peak_rss "$out" autoplay_rss

    # The desktop client through the scripted drive, in both presets: `low` on two
    # cores, as a modest phone would have, and `high` on every core; each with SDL's
    # offscreen driver and in a real window under Xvfb (what a player's desktop does,
    # buffer swaps included).
    for cfg in low_offscreen low_window high_offscreen high_window low_dusk; do
        quality=${cfg%%_*}
        where=${cfg#*_}
        level=()
        # Pick level 2 at dusk, headlights on: the street lamps' and headlights' light.
        [ "$where" = dusk ] && where=offscreen && level=(env HEAVYROUTE_BENCH_LEVEL=2)
        if [ "$where" = window ] && ! command -v xvfb-run >/dev/null; then
            [ "$i" = 1 ] && echo "   xvfb-run is missing: no window figures"
            continue
        fi
        echo "== run $i of $RUNS: desktop client, $quality, $where, 1280x720, software renderer, 600 frames"
        out="$WORK/client_${cfg}_$i.txt"
        mkdir -p "$WORK/client_data_$i"
        client "$quality" "$where" "${level[@]}" /usr/bin/time -v "$GAME" --assets "$ASSETS" --data-dir "$WORK/client_data_$i" \
            --no-sound --size 1280x720 --quality "$quality" --bench-frames 600 >"$out" 2>&1
        rc=$?
        [ $rc -eq 0 ] || echo "   exit code $rc: $(grep -v '^\s' "$out" | tail -n 2)"
        grab "$out" "client_${cfg}_median" 'median ([0-9.]+) ms'
        grab "$out" "client_${cfg}_p99" '99th percentile ([0-9.]+) ms'
        grab "$out" client_first_drive_frame 'first frame after ([0-9.]+) ms'
        grab "$out" client_renderer 'bench renderer: ([^;]+);'
        peak_rss "$out" "client_${cfg}_rss"
    done

    # What a player waits for: the game as started from the desktop, to its first
    # picture, with no shader compiled before.
    for where in offscreen window; do
        [ "$where" = window ] && ! command -v xvfb-run >/dev/null && continue
        echo "== run $i of $RUNS: desktop client start to its first displayed frame, $where, empty shader cache"
        out="$WORK/client_start_${where}_$i.txt"
        MESA_SHADER_CACHE_DISABLE=true client low "$where" "$GAME" --assets "$ASSETS" \
            --data-dir "$WORK/client_data_$i" --no-sound --size 1280x720 --quality low --frames 2 >"$out" 2>&1
        grab "$out" "client_first_frame_$where" 'first frame after ([0-9.]+) ms'
    done

    echo "== run $i of $RUNS: --autoplay all under Node (the web build)"
    out="$WORK/web_autoplay_$i.txt"
    node --no-experimental-fetch "$ROOT/build/web-node/heavyroute.js" --assets "$ASSETS" --autoplay all >"$out" 2>&1 \
        || echo "   failed: $(tail -n 2 "$out")"
    grab "$out" web_autoplay_speed '([0-9.]+) game s per real s'

    echo "== run $i of $RUNS: the page in headless Chromium (software WebGL on two threads): load, 600 frames"
    out="$WORK/web_page_$i.txt"
    taskset -c 0,1 node "$ROOT/bench/web_page.mjs" "$ROOT/build/web" 600 >"$out" 2>&1 \
        || echo "   failed: $(tail -n 2 "$out")"
    grab "$out" web_first_frame 'first frame after ([0-9.]+) ms'
    grab "$out" web_median 'median ([0-9.]+) ms'
    grab "$out" web_p99 '99th percentile ([0-9.]+) ms'
    grab "$out" web_renderer 'bench renderer: ([^;]+);'
done

python3 - "$FIGURES" "$WORK" "$RUNS" "$LOAD_START" "$STARTED" "$BUILD/results.txt" <<'EOF'
import json, os, statistics, sys

figures_file, work, runs, load_start, started, results = sys.argv[1:7]
runs = int(runs)
figures = {}
for line in open(figures_file):
    key, _, value = line.rstrip("\n").partition(" ")
    figures.setdefault(key, []).append(value)

def numbers(key):
    out = []
    for v in figures.get(key, []):
        try:
            out.append(float(v))
        except ValueError:
            pass
    return out

def bench_runs(file, name, field):
    """Per-repetition values of one Google Benchmark, in its own time unit."""
    path = os.path.join(work, file)
    try:
        data = json.load(open(path))
    except (OSError, ValueError):
        return [], ""
    values, unit = [], ""
    for b in data.get("benchmarks", []):
        # A benchmark with its own minimum time is named "load_gameplay/min_time:2.000".
        run_name = b.get("run_name", b.get("name", "")).split("/")[0]
        if b.get("run_type") == "iteration" and run_name == name and field in b:
            values.append(float(b[field]))
            unit = b.get("time_unit", "")
    return values, unit

def to_ms(values, unit):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}.get(unit, 1.0)
    return [v * scale for v in values]

def to_us(values, unit):
    return [v * 1e3 for v in to_ms(values, unit)]

rows = []  # (figure, values, unit, goal text, check or None, note)

def row(figure, values, unit, goal, check, note=""):
    rows.append((figure, values, unit, goal, check, note))

ratio, _ = bench_runs("physics.json", "physics_step_paired", "ratio")
row("physics step: engine / bare Bullet", ratio, "x", "<= 1.25", lambda v: v <= 1.25,
    "median of repetitions, both worlds stepped in turns")

speed = numbers("autoplay_speed")
failed = numbers("autoplay_failed")
row("--autoplay all: game s per real s", speed, "", ">= 500", lambda v: v >= 500,
    "whole process" + (f"; levels not completed: {int(max(failed))}" if failed and max(failed) > 0 else ""))
row("--autoplay all: peak memory", [v / 1024 for v in numbers("autoplay_rss")], "MB", "< 40", lambda v: v < 40,
    "maximum resident set size")

load, unit = bench_runs("scene.json", "load_gameplay", "real_time")
row('scene load of "gameplay"', to_ms(load, unit), "ms", "< 50", lambda v: v < 50, "bench_scene_load")
row("start to first physics step, headless", numbers("first_step"), "ms", "< 50", lambda v: v < 50,
    "heavyroute --time-to-first-step, from main()")
s2f, unit = bench_runs("scene.json", "start_to_first_step", "real_time")
row("  the same, in process (reference)", to_ms(s2f, unit), "ms", "-", None, "bench_scene_load, no process start")

for cfg, label in (("low_offscreen", "low, 2 threads, offscreen"), ("low_window", "low, 2 threads, window"),
                   ("high_offscreen", "high, all threads, offscreen"), ("high_window", "high, all threads, window"),
                   ("low_dusk", "low, 2 threads, offscreen, dusk")):
    low = cfg.startswith("low")
    row(f"client frame, {label}: median", numbers(f"client_{cfg}_median"), "ms", "<= 16.7", lambda v: v <= 16.7,
        "1280x720, software renderer, --bench-frames 600")
    row(f"client frame, {label}: 99th pct", numbers(f"client_{cfg}_p99"), "ms", "<= 33" if low else "-",
        (lambda v: v <= 33) if low else None, "")
    row(f"client peak memory, {label}", [v / 1024 for v in numbers(f"client_{cfg}_rss")], "MB", "<= 250",
        lambda v: v <= 250, "maximum resident set size")
for where in ("offscreen", "window"):
    row(f"client start to first frame, {where}", numbers(f"client_first_frame_{where}"), "ms", "<= 300",
        lambda v: v <= 300, "from main(), low, 2 threads, MESA_SHADER_CACHE_DISABLE=true")
row("  driving scene's first frame (reference)", numbers("client_first_drive_frame"), "ms", "-", None,
    "--bench-frames: straight into pick level 1, shaders compiled on the way")

native_speed = statistics.median(speed) if speed else None
web_speed = numbers("web_autoplay_speed")
row("Node --autoplay all / native", [v / native_speed for v in web_speed] if native_speed else [], "x", ">= 0.5",
    lambda v: v >= 0.5, "game s per real s, whole process, against the native median")
row("page load to first frame, headless Chromium", numbers("web_first_frame"), "ms", "<= 3000", lambda v: v <= 3000,
    "local server, navigation start to the frame drawn")
site = os.path.join(os.path.dirname(results), "..", "web")
try:
    import gzip
    packed = sum(len(gzip.compress(open(os.path.join(site, f), "rb").read(), 9))
                 for f in ("heavyroute.wasm", "heavyroute.js", "heavyroute.data", "index.html"))
    row("web download, gzip -9", [packed / 2**20], "MB", "<= 15", lambda v: v <= 15, "wasm, JS, data, page")
except OSError:
    row("web download, gzip -9", [], "MB", "<= 15", lambda v: v <= 15, "no build/web")
row("browser frame time, median", numbers("web_median"), "ms", "-", None,
    "1280x720, " + figures.get("web_renderer", ["?"])[0].strip() + ", beside the client's above")
row("browser frame time, 99th percentile (reference)", numbers("web_p99"), "ms", "-", None, "")

frame, unit = bench_runs("frame.json", "empty_frame_1000_objects", "real_time")
row("empty engine frame, 1000 objects (reference)", to_us(frame, unit), "us", "-", None, "bench_engine_frame")

def shown(v, unit):
    if unit == "x":
        return f"{v:.3f}"
    if v >= 100:
        return f"{v:.0f}"
    return f"{v:.2f}" if v < 10 else f"{v:.1f}"

lines = []
with open("/proc/loadavg") as f:
    load_end = " ".join(f.read().split()[:3])
renderer = figures.get("client_renderer", ["?"])[0]
lines.append(f"heavyroute benchmarks, {started}, {os.cpu_count()} CPUs")
lines.append(f"load average at start: {load_start}; at the end: {load_end}")
lines.append(f"whole-process figures: median of {runs} run(s); client renderer: {renderer}")
lines.append("")
header = ("figure", "median", "unit", "goal", "mark", "runs", "note")
table = []
failures = 0
for figure, values, unit, goal, check, note in rows:
    if not values:
        mark = "FAIL" if check else "-"
        failures += check is not None
        table.append((figure, "n/a", unit, goal, mark, "no figure", note))
        continue
    med = statistics.median(values)
    mark = "-" if check is None else ("pass" if check(med) else "FAIL")
    failures += mark == "FAIL"
    spread = ", ".join(shown(v, unit) for v in values) if len(values) > 1 else ""
    table.append((figure, shown(med, unit), "" if unit == "x" else unit, goal, mark, spread, note))
widths = [max(len(str(r[i])) for r in [header] + table) for i in range(len(header))]
def fmt(r):
    return "  ".join(str(c).ljust(widths[i]) for i, c in enumerate(r)).rstrip()
lines.append(fmt(header))
lines.append("  ".join("-" * w for w in widths))
lines.extend(fmt(r) for r in table)
lines.append("")
lines.append(f"{failures} figure(s) short of their goal" if failures else "every figure meets its goal")
text = "\n".join(lines) + "\n"
os.makedirs(os.path.dirname(results), exist_ok=True)
with open(results, "w") as f:
    f.write(text)
print()
print(text, end="")
print(f"(kept in {results})")
EOF
