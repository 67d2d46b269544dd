"""The driver's cab seen from the driver's seat: assets/models/cab.glb.

In the bus's frame (origin on the road under the middle of the wheelbase, facing +z),
for a driver sitting on the left at x -0.7, eyes 2.1 m up, 1.3 m behind the windscreen
at z 5.45, looking 10 degrees down. Nodes the game moves or lights on their own, each with its pivot where its
scene object stands:
  cab            dashboard, binnacle with two dials, windscreen pillars, roof edge,
                 side windows' frames, the interior mirror's housing and the door panel
  mirror_glass   the interior mirror's glass, its face to the driver showing the whole
                 of its texture (a camera's picture, set by the scene), upright and the
                 right way round as the driver sees it
  steering_wheel rim, spokes and hub, turning about its column (its own z axis, tilted
                 with the column by the scene object)
  needle_speed   the speedometer's needle, turning about its own z axis (0 km/h at rest)
  needle_rev     the rev-counter's needle, likewise
  gear_d, gear_n, gear_r  the lit letters of the gear display
  telltale_left, telltale_right, telltale_head  the lit tell-tales
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

X = -0.7       # the driver's line
ZF = 5.45      # inside of the windscreen
DASH = 1.95    # top of the dashboard
DIAL_Z = 4.95  # face of the dials


def dial(p, cx, cy):
    p.cylinder((cx, cy, DIAL_Z), 0.13, 0.03, "z", "gauge", segments=16)
    p.cylinder((cx, cy, DIAL_Z + 0.02), 0.145, 0.03, "z", "chrome", segments=16)
    for i in range(9):
        a = math.radians(-135 + i * 33.75)
        x, y = cx + math.sin(a) * 0.11, cy + math.cos(a) * 0.11
        p.box((x - 0.006, y - 0.006, DIAL_Z - 0.02), (x + 0.006, y + 0.006, DIAL_Z - 0.014), "dark")


def letter(name, parent, origin, strokes, mat):
    node = kit.part(name, parent, origin)
    for (x0, y0, x1, y1) in strokes:
        node.box((x0, y0, -0.005), (x1, y1, 0.0), mat)
    return node


def build(out):
    kit.reset()
    # Everything but the roof edge sits 0.25 m lower than the numbers below say: the eye
    # is at 2.1 m, under the destination display's box.
    c = kit.part("cab", None, (0, -0.25, 0))
    # Dashboard across the cab; the dials stand on it in a panel under a small visor.
    c.box((-1.2, 1.3, ZF - 0.5), (1.2, DASH, ZF), "dash", bevel=0.05)
    c.box((X - 0.42, DASH - 0.07, DIAL_Z + 0.01), (X + 0.42, DASH + 0.2, DIAL_Z + 0.1), "dark", bevel=0.02)
    c.box((X - 0.44, DASH + 0.2, DIAL_Z - 0.08), (X + 0.44, DASH + 0.24, DIAL_Z + 0.1), "dash", bevel=0.01)
    dial(c, X - 0.2, DASH + 0.07)
    dial(c, X + 0.2, DASH + 0.07)
    # Gear display and tell-tales' dark faces between the dials.
    c.box((X - 0.06, DASH + 0.12, DIAL_Z - 0.002), (X + 0.06, DASH + 0.19, DIAL_Z + 0.01), "trim")
    # Windscreen pillars, header over the screen, side window frames, door panel.
    for side in (-1, 1):
        c.prism([(ZF - 0.05, 1.85), (ZF + 0.05, 1.85), (ZF + 0.05, 3.2), (ZF - 0.05, 3.2)], side * 1.2 - 0.08,
                side * 1.2 + 0.08, "dash")
        c.box((side * 1.22 - 0.04, 1.85, 3.6), (side * 1.22 + 0.04, 1.95, ZF), "dash")
        c.box((side * 1.22 - 0.05, 1.85, 3.6), (side * 1.22 + 0.05, 3.2, 3.7), "dash")
    c.box((-1.25, 2.95, 3.6), (1.25, 3.25, ZF + 0.05), "grey")
    c.box((-1.25, 2.6, ZF - 0.3), (1.25, 2.97, ZF + 0.02), "dash")
    # Interior mirror on its stalk from the header, high enough that the driver sees all
    # of its glass over the binnacle's visor.
    c.box((0.0, 2.34, ZF - 0.36), (0.04, 2.6, ZF - 0.31), "dark")
    c.box((-0.3, 2.18, ZF - 0.41), (0.3, 2.34, ZF - 0.36), "dark", bevel=0.02)
    kit.textured_material("mirror_glass", [kit.PALETTE["mirror"][0]] * 4, 2, 2)
    glass = kit.part("mirror_glass", c, (0.0, 2.26, ZF - 0.415))
    glass.sign((-0.28, -0.06, -0.005), (0.28, 0.06, 0.005), "mirror_glass", facing=-1)
    # The column, the seat's back edge and the ticket machine to the right.
    c.box((X - 0.05, 1.4, 4.8), (X + 0.05, 1.8, 5.0), "dark")
    c.box((0.3, 1.3, 4.65), (0.7, 1.7, 5.0), "grey", bevel=0.04)
    c.box((0.35, 1.5, 4.64), (0.65, 1.65, 4.66), "display")

    wheel = kit.part("steering_wheel", c, (X, 1.9, 4.7))
    wheel.ring((0, 0, 0), 0.23, 0.19, 0.045, "grey", segments=20)
    wheel.cylinder((0, 0, 0), 0.06, 0.06, "z", "trim", segments=10)
    for a in (math.radians(90), math.radians(210), math.radians(330)):
        wheel.box((min(0, math.cos(a) * 0.2) - 0.018, min(0, math.sin(a) * 0.2) - 0.018, -0.012),
                  (max(0, math.cos(a) * 0.2) + 0.018, max(0, math.sin(a) * 0.2) + 0.018, 0.012), "grey")

    for name, cx in (("needle_speed", X - 0.2), ("needle_rev", X + 0.2)):
        nd = kit.part(name, c, (cx, DASH + 0.07, DIAL_Z - 0.02))
        nd.box((-0.006, -0.01, -0.006), (0.006, 0.1, 0.0), "needle")
        nd.cylinder((0, 0, -0.004), 0.015, 0.008, "z", "dark", segments=8)

    lz = DIAL_Z - 0.006
    s = 0.008
    letter("gear_d", c, (X, DASH + 0.155, lz), [(-0.02, -0.03, -0.02 + s, 0.03), (-0.02, 0.03 - s, 0.012, 0.03),
                                               (-0.02, -0.03, 0.012, -0.03 + s), (0.012, -0.022, 0.012 + s, 0.022)],
           "telltale_green")
    letter("gear_n", c, (X, DASH + 0.155, lz), [(-0.02, -0.03, -0.02 + s, 0.03), (0.012, -0.03, 0.012 + s, 0.03),
                                               (-0.012, -0.01, 0.004, 0.01)], "amber_lit")
    letter("gear_r", c, (X, DASH + 0.155, lz), [(-0.02, -0.03, -0.02 + s, 0.03), (-0.02, 0.03 - s, 0.014, 0.03),
                                               (0.012, 0.0, 0.012 + s, 0.03), (-0.02, 0.0, 0.014, s),
                                               (0.0, -0.03, s, 0.0)], "red_lit")
    for name, dx, mat, strokes in (
            ("telltale_left", -0.06, "telltale_green", [(-0.02, -0.004, 0.02, 0.004), (-0.02, -0.012, -0.012, 0.012)]),
            ("telltale_right", 0.06, "telltale_green", [(-0.02, -0.004, 0.02, 0.004), (0.012, -0.012, 0.02, 0.012)]),
            ("telltale_head", 0.0, "telltale_blue", [(-0.02, -0.012, 0.0, 0.012), (0.005, -0.012, 0.02, -0.006),
                                                    (0.005, -0.003, 0.02, 0.003), (0.005, 0.006, 0.02, 0.012)])):
        letter(name, c, (X + dx, DASH - 0.04, lz), strokes, mat)
    kit.bake_occlusion(reach=0.4, n_dirs=16, floor=False)
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
