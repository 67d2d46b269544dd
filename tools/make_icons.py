#!/usr/bin/env python3
"""Draws the game's icons as SVG and renders them to PNG under assets/sprites/icons/ with
rsvg-convert (Debian's librsvg2-bin; needed only to remake them, the PNGs are committed):

    tools/make_icons.py [--keep-svg]

One palette for all: white symbols with a soft dark edge for the buttons (the button's
own colour is their ground), the gear positions as plates in the tell-tale colours, a gold
coin, and a padlock at the foot of a locked level's button. Every symbol is a bold silhouette with
strokes of at least a twelfth of its size, so that it still reads at the 60-pixel size
of a button on a phone.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "sprites", "icons")
SIZE = 128

WHITE = "#ffffff"
EDGE = "#10223a"        # the soft outline that keeps white symbols apart from light grounds
GOLD, GOLD_DARK = "#ffc93c", "#b07a12"
GREEN, AMBER, RED = "#3ddc6a", "#ffc93c", "#ff5a4a"
PLATE = "#1b2430"
FONT = "DejaVu Sans"


def svg(body, shadow=True):
    """A 128 x 128 picture; white symbols get a dark edge drawn under them."""
    defs = ""
    group = body
    if shadow:
        defs = ('<defs><filter id="edge" x="-20%" y="-20%" width="140%" height="140%">'
                '<feMorphology in="SourceAlpha" operator="dilate" radius="3" result="grown"/>'
                '<feGaussianBlur in="grown" stdDeviation="1.5" result="soft"/>'
                f'<feFlood flood-color="{EDGE}" flood-opacity="0.55"/>'
                '<feComposite in2="soft" operator="in" result="shade"/>'
                '<feMerge><feMergeNode in="shade"/><feMergeNode in="SourceGraphic"/></feMerge>'
                '</filter></defs>')
        group = f'<g filter="url(#edge)">{body}</g>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" '
            f'viewBox="0 0 {SIZE} {SIZE}">{defs}{group}</svg>')


def stroke(width=12, color=WHITE):
    return f'fill="none" stroke="{color}" stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round"'


def text(x, y, size, value, color=WHITE, weight="bold"):
    """Text centred on (x, y); from the baseline, as rsvg places it, a capital's middle
    is 0.36 of the font size up."""
    return (f'<text x="{x}" y="{y + size * 0.36:.1f}" font-family="{FONT}" font-size="{size}" font-weight="{weight}" '
            f'fill="{color}" text-anchor="middle">{value}</text>')


def pause():
    return svg(f'<rect x="34" y="26" width="22" height="76" rx="6" fill="{WHITE}"/>'
               f'<rect x="72" y="26" width="22" height="76" rx="6" fill="{WHITE}"/>')


def camera():
    return svg(f'<path d="M22 44 h22 l8 -12 h24 l8 12 h22 a6 6 0 0 1 6 6 v44 a6 6 0 0 1 -6 6 h-84 a6 6 0 0 1 -6 -6 v-44 '
               f'a6 6 0 0 1 6 -6 z" fill="{WHITE}"/>'
               f'<circle cx="64" cy="70" r="20" fill="{EDGE}"/><circle cx="64" cy="70" r="12" fill="{WHITE}"/>')


def horn():
    return svg(f'<path d="M20 52 h18 l34 -22 v68 l-34 -22 h-18 z" fill="{WHITE}"/>'
               f'<path d="M86 46 q12 18 0 36" {stroke(9)}/><path d="M100 34 q22 30 0 60" {stroke(9)}/>')


def headlights():
    # The dashboard symbol: a lamp like a D on its side, beams to its left.
    beams = "".join(f'<line x1="14" y1="{y}" x2="46" y2="{y}" {stroke(9)}/>' for y in (40, 58, 76, 94))
    return svg(f'<path d="M60 30 q52 0 52 37 q0 37 -52 37 z" fill="{WHITE}"/>{beams}')


def seat_belt():
    # A seated figure with the belt across the chest.
    return svg(f'<circle cx="58" cy="24" r="13" fill="{WHITE}"/>'
               f'<path d="M40 46 h30 a8 8 0 0 1 8 8 v30 h22 a8 8 0 0 1 8 8 v20 h-16 v-14 h-44 a8 8 0 0 1 -8 -8 v-36 '
               f'a8 8 0 0 1 8 -8 z" fill="{WHITE}"/>'
               f'<path d="M46 48 L74 84" stroke="{EDGE}" stroke-width="8" stroke-linecap="round"/>'
               f'<rect x="68" y="78" width="14" height="12" rx="3" fill="{RED}"/>')


def mirror():
    # A side mirror on its arm, glass showing a road.
    return svg(f'<rect x="38" y="18" width="62" height="70" rx="14" fill="{WHITE}"/>'
               f'<rect x="46" y="26" width="46" height="54" rx="8" fill="#6fa8dc"/>'
               f'<path d="M60 80 l6 -30 h6 l6 30 z" fill="{WHITE}" opacity="0.9"/>'
               f'<path d="M38 62 h-12 v46" {stroke(11)}/>')


def door():
    # The bus's folding door: two leaves and the arrows of their opening.
    return svg(f'<rect x="30" y="16" width="30" height="96" rx="4" fill="{WHITE}"/>'
               f'<rect x="68" y="16" width="30" height="96" rx="4" fill="{WHITE}"/>'
               f'<rect x="36" y="24" width="18" height="40" rx="2" fill="{EDGE}"/>'
               f'<rect x="74" y="24" width="18" height="40" rx="2" fill="{EDGE}"/>'
               f'<path d="M22 88 l-12 -10 l12 -10" {stroke(7)}/><path d="M106 68 l12 10 l-12 10" {stroke(7)}/>')


def indicator(direction):
    # The tell-tale arrow, green, pointing the way the vehicle turns.
    d = "M112 64 l-40 -38 v22 h-54 v32 h54 v22 z" if direction == "right" else "M16 64 l40 -38 v22 h54 v32 h-54 v22 z"
    return svg(f'<path d="{d}" fill="{GREEN}" stroke="{WHITE}" stroke-width="6" stroke-linejoin="round"/>')


def steer_arrow(direction):
    # Steering (the control scheme's buttons): a curved arrow, unlike the indicators.
    if direction == "left":
        return svg(f'<path d="M100 100 q0 -56 -56 -56" {stroke(14)}/><path d="M56 20 l-28 24 l28 24 z" fill="{WHITE}"/>')
    return svg(f'<path d="M28 100 q0 -56 56 -56" {stroke(14)}/><path d="M72 20 l28 24 l-28 24 z" fill="{WHITE}"/>')


def gear(letter, color):
    return svg(f'<rect x="10" y="10" width="108" height="108" rx="18" fill="{PLATE}" stroke="{color}" stroke-width="6"/>'
               + text(64, 64, 80, letter, color), shadow=False)


def pedal(kind):
    # The gas pedal tall and narrow, the brake wide; both ribbed.
    if kind == "gas":
        x, w, y, h = 40, 48, 12, 104
    else:
        x, w, y, h = 20, 88, 30, 72
    ribs = "".join(f'<line x1="{x + 10}" y1="{yy}" x2="{x + w - 10}" y2="{yy}" stroke="{EDGE}" stroke-width="6" '
                   'stroke-linecap="round" opacity="0.55"/>' for yy in range(y + 16, y + h - 8, 16))
    return svg(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="12" fill="{WHITE}"/>{ribs}')


def arrow(direction):
    # Forward and reverse: a plain arrow up or down.
    d = "M64 14 l40 44 h-24 v56 h-32 v-56 h-24 z" if direction == "up" else "M64 114 l40 -44 h-24 v-56 h-32 v56 h-24 z"
    return svg(f'<path d="{d}" fill="{WHITE}"/>')


def mic():
    return svg(f'<rect x="46" y="14" width="36" height="62" rx="18" fill="{WHITE}"/>'
               f'<path d="M32 58 q0 34 32 34 q32 0 32 -34" {stroke(9)}/><line x1="64" y1="92" x2="64" y2="112" {stroke(9)}/>'
               f'<line x1="44" y1="114" x2="84" y2="114" {stroke(9)}/>')


def reset():
    return svg(f'<path d="M98 70 a34 34 0 1 1 -12 -30" {stroke(13)}/><path d="M100 16 v34 h-34 z" fill="{WHITE}"/>')


def wheel():
    return svg(f'<circle cx="64" cy="64" r="44" {stroke(12)}/><circle cx="64" cy="64" r="10" fill="{WHITE}"/>'
               f'<path d="M22 60 h32 M74 60 h32 M64 74 v34" {stroke(11)}/>')


def coin():
    return svg(f'<circle cx="64" cy="64" r="54" fill="{GOLD_DARK}"/><circle cx="64" cy="60" r="50" fill="{GOLD}"/>'
               f'<circle cx="64" cy="60" r="38" fill="none" stroke="{GOLD_DARK}" stroke-width="5"/>'
               + text(64, 60, 58, "$", GOLD_DARK), shadow=False)


def level_lock():
    """The strip at the foot of a locked level's button (150 x 40 there, its number above
    it): a dark band with a padlock in its middle."""
    w, h = 300, 80
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<rect x="0" y="0" width="{w}" height="{h}" rx="14" fill="#101820" fill-opacity="0.7"/>'
            f'<path d="M136 36 v-10 a14 14 0 0 1 28 0 v10" fill="none" stroke="#c9d2de" stroke-width="7"/>'
            f'<rect x="126" y="34" width="48" height="36" rx="7" fill="#e9eef5"/>'
            f'<circle cx="150" cy="49" r="5" fill="#24364f"/><rect x="147" y="50" width="6" height="11" rx="2" fill="#24364f"/>'
            '</svg>'), (w, h)


def rear_mirror(glass):
    """The HUD's rear-view mirror, 280 x 70 on the reference screen, drawn at twice that:
    a dark housing round the glass. With `glass` it is the switched-off mirror (tinted
    glass with a sheen), without it only the housing, laid over the live mirror view."""
    w, h, edge = 560, 140, 10
    inner = f'x="{edge}" y="{edge}" width="{w - 2 * edge}" height="{h - 2 * edge}" rx="22"'
    body = ""
    if glass:
        body = ('<defs><linearGradient id="glass" x1="0" y1="0" x2="0" y2="1">'
                '<stop offset="0" stop-color="#6f8399"/><stop offset="1" stop-color="#2a3848"/></linearGradient></defs>'
                f'<rect {inner} fill="url(#glass)"/>'
                f'<path d="M{w * 0.18:.0f} {h - edge} L{w * 0.30:.0f} {edge} H{w * 0.38:.0f} L{w * 0.26:.0f} {h - edge} Z" fill="#ffffff" fill-opacity="0.16"/>'
                f'<path d="M{w * 0.31:.0f} {h - edge} L{w * 0.43:.0f} {edge} H{w * 0.46:.0f} L{w * 0.34:.0f} {h - edge} Z" fill="#ffffff" fill-opacity="0.10"/>')
    body += (f'<rect x="{edge / 2}" y="{edge / 2}" width="{w - edge}" height="{h - edge}" rx="26" fill="none" '
             f'stroke="{PLATE}" stroke-width="{edge}"/>'
             f'<rect {inner} fill="none" stroke="#000000" stroke-opacity="0.35" stroke-width="3"/>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">{body}</svg>'), (w, h)


def mode_pick():
    # A route that runs to a stop's pin: pick-up mode.
    dots = "".join(f'<circle cx="{x}" cy="{y}" r="6" fill="{WHITE}"/>' for x, y in ((22, 108), (38, 96), (52, 84), (62, 70)))
    return svg(f'{dots}<path d="M82 14 a26 26 0 0 1 26 26 c0 20 -26 46 -26 46 c0 0 -26 -26 -26 -46 a26 26 0 0 1 26 -26 z" '
               f'fill="{WHITE}"/><circle cx="82" cy="40" r="10" fill="{EDGE}"/>')


def mode_parking():
    # The parking sign: a P on a plate.
    return svg(f'<rect x="20" y="20" width="88" height="88" rx="16" {stroke(10)}/>'
               f'<path d="M50 92 v-56 h18 a16 16 0 0 1 0 32 h-18" {stroke(12)}/>')


def chevron(direction):
    # The garage's previous and next vehicle: a bold chevron.
    d = "M80 22 L38 64 L80 106" if direction == "left" else "M48 22 L90 64 L48 106"
    return svg(f'<path d="{d}" {stroke(20)}/>')


def icons():
    out = {
        "pause": pause(), "camera": camera(), "horn": horn(), "headlights": headlights(), "seat_belt": seat_belt(),
        "mirror": mirror(), "door": door(), "indicator_left": indicator("left"), "indicator_right": indicator("right"),
        "steer_left": steer_arrow("left"), "steer_right": steer_arrow("right"),
        "gear_d": gear("D", GREEN), "gear_n": gear("N", AMBER), "gear_r": gear("R", RED),
        "pedal_gas": pedal("gas"), "pedal_brake": pedal("brake"), "forward": arrow("up"), "reverse": arrow("down"),
        "mic": mic(), "reset": reset(), "steering": wheel(), "coin": coin(),
        "mode_pick": mode_pick(), "mode_parking": mode_parking(),
        "chevron_left": chevron("left"), "chevron_right": chevron("right"),
    }
    return out


def main():
    keep = "--keep-svg" in sys.argv[1:]
    tool = shutil.which("rsvg-convert")
    if not tool:
        sys.exit("make_icons.py: rsvg-convert is needed (apt-get install librsvg2-bin)")
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        pictures = {name: (text_, (SIZE, SIZE)) for name, text_ in icons().items()}
        pictures["level_lock"] = level_lock()
        pictures["mirror_glass"] = rear_mirror(glass=True)
        pictures["mirror_frame"] = rear_mirror(glass=False)
        for name, (text_, (w, h)) in sorted(pictures.items()):
            src = os.path.join(OUT if keep else tmp, name + ".svg")
            with open(src, "w") as f:
                f.write(text_)
            subprocess.run([tool, "-w", str(w), "-h", str(h), "-o", os.path.join(OUT, name + ".png"), src], check=True)
    print(f"make_icons.py: {len(pictures)} pictures in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
