"""The parking ground's fittings: assets/models/parking.glb.

Nodes, each on the ground at its pivot:
  fence_run  the ground's perimeter fence, 300 m along x: green steel posts, rails and
             bars on a concrete kerb 0.3 m wide and 0.25 m high, all inside the 0.3 x
             1.5 m box the fence's collider fills
  fence_lamps  lamp posts in a fence run's line, every 27 m, a head to each side,
               their lamps lit at night
  bay_wall   the wall closing a bay's far end, 8 x 1.2 x 0.4 m along x: precast blocks
             striped yellow and black on a concrete foot
  barrier    a plastic road barrier, 2.4 x 1.2 x 0.6 m along x, red with a white band
  markings   the ground's painted lines, pivot at the ground's centre: rows of 4 x 12 m
             bays along the four sides inside the fence, a yellow line along the kerb, the
             dark joints of the surface in an 8 m grid inside the rows of bays, and a
             kerbed planting island with shrubs in each corner
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

HALF = 150.0  # the ground is 300 m square
PAINT_Y = 0.045  # just over the floor's top (0.03)
JOINT_Y = 0.04  # the joints' own height: they never cross the paint


def fence_run():
    # Off to one side of the file, so that its occlusion does not darken the markings.
    f = kit.part("fence_run", None, (0, 0, 400))
    kerb = 5.0
    x = -HALF
    while x < HALF - 1e-6:
        f.box((x + 0.015, 0.0, -0.15), (x + kerb - 0.015, 0.25, 0.15), "concrete")
        x += kerb
    post = 2.5
    n = int(round(2 * HALF / post))
    for i in range(n + 1):
        px = -HALF + i * post
        f.box((px - 0.05, 0.25, -0.05), (px + 0.05, 1.5, 0.05), "steel_green")
    for y0, y1 in ((0.34, 0.4), (1.36, 1.44)):
        f.box((-HALF, y0, -0.03), (HALF, y1, 0.03), "steel_green")
    # Bars: a flat strip each face, the rails hiding their ends.
    bar = 0.5
    for i in range(int(round(2 * HALF / bar))):
        bx = -HALF + (i + 0.5) * bar
        if abs(bx / post - round(bx / post)) < 1e-6:
            continue
        for z, out in ((0.012, 1), (-0.012, -1)):
            f.quad_facing([(bx - 0.015, 0.4, z), (bx + 0.015, 0.4, z), (bx + 0.015, 1.36, z), (bx - 0.015, 1.36, z)],
                          (0, 0, out), "steel_green")


def fence_lamps():
    """Double-headed lamp posts standing in the fence line every 27 m, one head over the
    ground and one over the verge, so that one run serves all four sides."""
    f = kit.part("fence_lamps", None, (0, 0, 440))
    for i in range(11):
        x = -HALF + 15.0 + i * 27.0
        f.box((x - 0.15, 0.25, -0.15), (x + 0.15, 0.45, 0.15), "concrete")
        f.cylinder((x, 4.2, 0), 0.09, 7.6, "y", "grey", segments=8, radius2=0.06)
        for side in (-1, 1):
            f.box((x - 0.04, 7.85, min(0, side * 1.3)), (x + 0.04, 7.93, max(0, side * 1.3)), "grey")
            z = side * 1.2
            f.box((x - 0.2, 7.78, z - 0.35), (x + 0.2, 7.98, z + 0.35), "dark")
            f.box((x - 0.16, 7.74, z - 0.3), (x + 0.16, 7.78, z + 0.3), "glow_lamp")


def bay_wall():
    w = kit.part("bay_wall", None, (0, 0, 420))
    w.box((-4.0, 0.0, -0.2), (4.0, 0.15, 0.2), "concrete")
    seg = 0.5
    for i in range(16):
        x0 = -4.0 + i * seg
        w.box((x0, 0.15, -0.17), (x0 + seg, 1.1, 0.17), "paint_yellow" if i % 2 == 0 else "dark")
    w.box((-4.0, 1.1, -0.2), (4.0, 1.2, 0.2), "concrete", bevel=0.03)


def barrier():
    b = kit.part("barrier", None, (0, 0, 430))
    profile = [(-0.3, 0.0), (0.3, 0.0), (0.3, 0.15), (0.14, 0.95), (0.12, 1.2), (-0.12, 1.2), (-0.14, 0.95),
               (-0.3, 0.15)]
    b.prism(profile, -1.2, 1.2, "red")
    # The white band follows the slope (0.3 m at 0.15 m up to 0.14 m at 0.95 m), a
    # centimetre proud of it.
    def half(y):
        return 0.3 - 0.2 * (y - 0.15) + 0.01
    band = [(-half(0.7), 0.7), (half(0.7), 0.7), (half(0.88), 0.88), (-half(0.88), 0.88)]
    b.prism(band, -1.15, 1.15, "white")
    b.cylinder((0.6, 1.22, 0), 0.07, 0.05, "y", "dark", segments=8)


def paint(m, x0, z0, x1, z1, colour="paint_white"):
    m.quad_facing([(x0, PAINT_Y, z0), (x1, PAINT_Y, z0), (x1, PAINT_Y, z1), (x0, PAINT_Y, z1)], (0, 1, 0), colour)


def bay_row(m, along_x, across0, across1, lo, hi, width=4.0, line=0.12):
    """Bays side by side from lo to hi along one axis, reaching from across0 to across1
    on the other: their dividers and the line across their open ends."""
    n = int(round((hi - lo) / width))
    for i in range(n + 1):
        a = lo + i * width
        if along_x:
            paint(m, a - line / 2, across0, a + line / 2, across1)
        else:
            paint(m, across0, a - line / 2, across1, a + line / 2)
    if along_x:
        paint(m, lo - line / 2, across0 - line / 2, hi + line / 2, across0 + line / 2)
    else:
        paint(m, across0 - line / 2, lo - line / 2, across0 + line / 2, hi + line / 2)


def island(m, cx, cz, half=6.5, kerb=0.2):
    lo, hi = (cx - half, cz - half), (cx + half, cz + half)
    for x0, z0, x1, z1 in ((lo[0], lo[1], hi[0], lo[1] + kerb), (lo[0], hi[1] - kerb, hi[0], hi[1]),
                           (lo[0], lo[1] + kerb, lo[0] + kerb, hi[1] - kerb),
                           (hi[0] - kerb, lo[1] + kerb, hi[0], hi[1] - kerb)):
        m.box((x0, 0.0, z0), (x1, 0.15, z1), "concrete")
    m.box((lo[0] + kerb, 0.0, lo[1] + kerb), (hi[0] - kerb, 0.12, hi[1] - kerb), "leaf")
    for i, (dx, dz, r) in enumerate(((-2.5, -1.5, 0.9), (1.8, 2.2, 1.1), (2.6, -2.4, 0.7), (-1.6, 2.8, 0.8))):
        m.sphere((cx + dx, 0.12 + r * 0.6, cz + dz), r, "leaf_dark" if i % 2 else "leaf_light", rings=4, segments=7,
                 scale=(1, 0.8, 1))


def markings():
    m = kit.part("markings")
    edge = HALF - 12.0 - 2.0  # bays 12 m deep, 2 m short of the fence
    rows = 132.0
    bay_row(m, True, edge, edge + 12.0, -rows, rows)
    bay_row(m, True, -edge, -edge - 12.0, -rows, rows)
    bay_row(m, False, edge, edge + 12.0, -rows, rows)
    bay_row(m, False, -edge, -edge - 12.0, -rows, rows)
    # Joints of the surface, dark and wide enough not to flicker into dots far off: they
    # give the open ground its scale.
    # Half a slab off the centre, where the courses run their lanes.
    joint, w = 8.0, 0.1
    inner = 128.0
    for i in range(int(2 * inner / joint)):
        a = -inner + (i + 0.5) * joint
        m.quad_facing([(a - w / 2, JOINT_Y, -inner), (a + w / 2, JOINT_Y, -inner), (a + w / 2, JOINT_Y, inner),
                       (a - w / 2, JOINT_Y, inner)], (0, 1, 0), "trim")
        m.quad_facing([(-inner, JOINT_Y, a - w / 2), (inner, JOINT_Y, a - w / 2), (inner, JOINT_Y, a + w / 2),
                       (-inner, JOINT_Y, a + w / 2)], (0, 1, 0), "trim")
    # Kerbed planting islands in the four corners, beyond the rows of bays and every
    # course: low enough (0.15 m) to be kerbs, not walls.
    for sx in (-1, 1):
        for sz in (-1, 1):
            island(m, sx * 141.5, sz * 141.5)
    # The yellow line along the kerb, all round.
    k, w = HALF - 0.8, 0.15
    paint(m, -k, k - w, k, k, "paint_yellow")
    paint(m, -k, -k, k, -k + w, "paint_yellow")
    paint(m, k - w, -k + w, k, k - w, "paint_yellow")
    paint(m, -k, -k + w, -k + w, k - w, "paint_yellow")


def build(out):
    kit.reset()
    fence_run()
    fence_lamps()
    bay_wall()
    barrier()
    markings()
    kit.bake_occlusion(n_dirs=16)
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
