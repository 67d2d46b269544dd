"""The bus stop's shelter: assets/models/shelter.glb.

One node, shelter, standing on the ground at its pivot: 2.2 x 2.65 x 5.4 m over its
paving, open to -x (the kerb the bus stops at). Light aluminium frame, pale glass with a
white band at eye height so that it reads as glass, a flat roof with a blue fascia and a
lamp strip under it (lit at night), a slatted bench, timetable boards on the back wall
and on the end walls' outer faces, and the stop's sign on its pole at the open side's
corner.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

X0, X1 = -1.1, 1.1  # open front, back wall
Z = 2.5  # half length
ROOF = 2.5


def glass_pane(s, lo, hi, band_axis):
    s.box(lo, hi, "shelter_glass")
    # The band at eye height, on both faces.
    y0, y1 = 1.42, 1.5
    if band_axis == "z":
        for x in (lo[0] - 0.004, hi[0]):
            s.box((x, y0, lo[2] + 0.05), (x + 0.004, y1, hi[2] - 0.05), "white")
    else:
        for z in (lo[2] - 0.004, hi[2]):
            s.box((lo[0] + 0.05, y0, z), (hi[0] - 0.05, y1, z + 0.004), "white")


def timetable(s, x, z0, z1, y0, y1):
    """A board on the back wall facing the open side: frame, paper, a blue header and
    rows of times."""
    s.box((x - 0.03, y0 - 0.04, z0 - 0.04), (x, y1 + 0.04, z1 + 0.04), "aluminium")
    s.box((x - 0.035, y0, z0), (x - 0.03, y1, z1), "paper")
    s.box((x - 0.04, y1 - 0.14, z0 + 0.02), (x - 0.035, y1 - 0.02, z1 - 0.02), "truck_blue")
    rows = 7
    step = (y1 - 0.2 - y0) / rows
    for r in range(rows):
        y = y1 - 0.22 - r * step
        for c0, c1 in ((0.06, 0.3), (0.38, 0.58), (0.66, 0.9)):
            z_a = z0 + (z1 - z0) * c0
            z_b = z0 + (z1 - z0) * c1
            s.box((x - 0.04, y - 0.018, z_a), (x - 0.035, y + 0.018, z_b), "dark")


def end_timetable(s, z, out, x0, x1, y0, y1):
    """The same board on an end wall's outer face (z, facing `out` along z), for people
    walking up to the stop."""
    def slab(a0, a1, b0, b1, d0, d1, mat):
        s.box((a0, b0, z + out * d0 if out > 0 else z + out * d1), (a1, b1, z + out * d1 if out > 0 else z + out * d0),
              mat)
    slab(x0 - 0.04, x1 + 0.04, y0 - 0.04, y1 + 0.04, 0.0, 0.03, "aluminium")
    slab(x0, x1, y0, y1, 0.03, 0.035, "paper")
    slab(x0 + 0.02, x1 - 0.02, y1 - 0.14, y1 - 0.02, 0.035, 0.04, "truck_blue")
    rows = 7
    step = (y1 - 0.2 - y0) / rows
    for r in range(rows):
        y = y1 - 0.22 - r * step
        for c0, c1 in ((0.06, 0.3), (0.38, 0.58), (0.66, 0.9)):
            slab(x0 + (x1 - x0) * c0, x0 + (x1 - x0) * c1, y - 0.018, y + 0.018, 0.035, 0.04, "dark")


def build(out):
    kit.reset()
    s = kit.part("shelter")
    # Paving with a kerb edge on the open side.
    s.box((X0, 0.0, -Z - 0.2), (X1, 0.1, Z + 0.2), "concrete", bevel=0.02)
    s.box((X0 - 0.02, 0.0, -Z - 0.2), (X0 + 0.2, 0.12, Z + 0.2), "grey")
    # Back wall: four posts, glass between them, rails top and bottom.
    bx = X1 - 0.15
    posts = (-Z, -Z / 3, Z / 3, Z)
    for z in posts:
        s.box((bx - 0.05, 0.1, z - 0.05), (bx + 0.05, ROOF, z + 0.05), "aluminium")
    for a, b in zip(posts, posts[1:]):
        glass_pane(s, (bx - 0.012, 0.22, a + 0.05), (bx + 0.012, ROOF - 0.1, b - 0.05), "z")
    for y0, y1 in ((0.1, 0.22), (ROOF - 0.1, ROOF)):
        s.box((bx - 0.04, y0, -Z), (bx + 0.04, y1, Z), "aluminium")
    # End walls: glass from the back wall to a front post that carries the roof.
    fx = X0 + 0.35
    for z in (-Z, Z):
        s.box((fx - 0.05, 0.1, z - 0.05), (fx + 0.05, ROOF, z + 0.05), "aluminium")
        glass_pane(s, (fx + 0.05, 0.22, z - 0.012), (bx - 0.05, ROOF - 0.1, z + 0.012), "x")
        for y0, y1 in ((0.1, 0.22), (ROOF - 0.1, ROOF)):
            s.box((fx, y0, z - 0.04), (bx, y1, z + 0.04), "aluminium")
    # Roof: a light slab reaching over the kerb, its blue fascia all round, the lamp strip.
    s.box((X0 - 0.05, ROOF, -Z - 0.2), (X1 + 0.05, ROOF + 0.1, Z + 0.2), "white")
    s.box((X0 - 0.07, ROOF + 0.02, -Z - 0.22), (X1 + 0.07, ROOF + 0.16, Z + 0.22), "truck_blue")
    s.box((X0 + 0.3, ROOF - 0.03, -Z + 0.3), (X0 + 0.42, ROOF, Z - 0.3), "glow_lamp")
    # Bench: two wooden slats and a back rail on steel legs, against the back wall.
    for z in (-1.5, 0.0, 1.5):
        s.box((bx - 0.5, 0.1, z - 0.04), (bx - 0.42, 0.44, z + 0.04), "grey")
        s.box((bx - 0.5, 0.44, z - 0.04), (bx - 0.06, 0.48, z + 0.04), "grey")
    for x0 in (bx - 0.52, bx - 0.34):
        s.box((x0, 0.48, -1.7), (x0 + 0.16, 0.53, 1.7), "wood", bevel=0.015)
    s.box((bx - 0.1, 0.7, -1.7), (bx - 0.04, 0.85, 1.7), "wood", bevel=0.015)
    # The timetable, on the back wall beside the bench.
    timetable(s, bx - 0.012, 1.75, 2.35, 0.95, 1.85)
    for z, o in ((-Z, -1), (Z, 1)):
        end_timetable(s, z + o * 0.012, o, 0.05, 0.65, 0.95, 1.85)
    # The stop's sign: a pole by the kerb with a yellow disc and a bus on it.
    # Inside the shelter's footprint, where the collider keeps the bus off it.
    px, pz = X0 + 0.15, Z - 0.05
    s.cylinder((px, 1.6, pz), 0.05, 3.2, "y", "grey", segments=8)
    s.cylinder((px, 3.05, pz), 0.32, 0.05, "x", "yellow", segments=16)
    s.cylinder((px, 3.05, pz), 0.35, 0.04, "x", "truck_blue", segments=16)
    for face in (-1, 1):
        x = px + face * 0.027
        s.box((x - 0.004, 2.96, pz - 0.17), (x + 0.004, 3.17, pz + 0.17), "dark")
        s.box((x - 0.006, 3.06, pz - 0.14), (x + 0.006, 3.14, pz + 0.12), "shelter_glass")
        for wz in (-0.1, 0.1):
            s.cylinder((x, 2.95, pz + wz), 0.04, 0.012, "x", "dark", segments=8)
    # A bin inside, by the front post.
    s.cylinder((fx + 0.3, 0.5, -Z + 0.35), 0.2, 0.8, "y", "steel_green", segments=10)
    s.cylinder((fx + 0.3, 0.92, -Z + 0.35), 0.22, 0.05, "y", "dark", segments=10)
    kit.bake_occlusion(reach=0.8, strength=0.5)
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
