"""The garage the menu shows the vehicles in: assets/models/garage.glb.

Nodes, standing on the floor at their pivots: hall (floor with bay markings, three walls
with shelves, tyre stacks and a roller door, roof beams with lit light panels, all seen
from inside, 36 x 36 m and 8 m high) and turntable (a disc 7.5 m in radius, its top
0.1 m over the floor, the vehicles stand on it at its centre).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

S = 18.0
TOP = 8.0


def build(out):
    kit.reset()
    h = kit.part("hall")
    h.box((-S, -0.3, -S), (S, 0.0, S), "floor_garage")
    # Painted lines around the turntable and a walkway.
    for r in range(24):
        a0, a1 = r * math.pi / 12, (r + 0.5) * math.pi / 12
        h.quad_facing([(math.cos(a0) * 8.2, 0.005, math.sin(a0) * 8.2), (math.cos(a0) * 8.5, 0.005, math.sin(a0) * 8.5),
                       (math.cos(a1) * 8.5, 0.005, math.sin(a1) * 8.5), (math.cos(a1) * 8.2, 0.005, math.sin(a1) * 8.2)],
                      (0, 1, 0), "yellow")
    # Walls: thick boxes whose inner faces the camera sees; a band of paint, shelves.
    for sign in (-1, 1):
        h.box((sign * S - 0.4, 0.0, -S), (sign * S + 0.4, TOP, S), "concrete")
        h.box((sign * (S - 0.41) - 0.01, 0.0, -S), (sign * (S - 0.41) + 0.01, 1.2, S), "truck_blue")
        h.box((-S, 0.0, sign * S - 0.4), (S, TOP, sign * S + 0.4), "concrete")
        h.box((-S, 0.0, sign * (S - 0.41) - 0.01), (S, 1.2, sign * (S - 0.41) + 0.01), "truck_blue")
    # Roller door in the back wall.
    h.box((-6, 0.0, S - 0.45), (6, 6.0, S - 0.42), "grey")
    for i in range(12):
        y = 0.25 + i * 0.5
        h.box((-6, y, S - 0.46), (6, y + 0.06, S - 0.44), "trim")
    # Shelves with boxes and stacks of tyres along the side walls.
    for sign in (-1, 1):
        x = sign * (S - 1.2)
        for z in (-12, -6, 6, 12):
            for y in (0.8, 1.8, 2.8):
                h.box((x - 0.7, y, z - 2.2), (x + 0.7, y + 0.08, z + 2.2), "grey")
            for upright in (-2.2, 2.2):
                h.box((x - 0.7, 0, z + upright - 0.05), (x + 0.7, 3.0, z + upright + 0.05), "dark")
            h.box((x - 0.5, 0.88, z - 1.5), (x + 0.4, 1.5, z - 0.4), "wood")
            h.box((x - 0.5, 1.88, z + 0.3), (x + 0.4, 2.4, z + 1.6), "orange")
        for z in (-S + 2.5, S - 2.5):
            for k in range(4):
                h.cylinder((sign * (S - 3.5), 0.16 + k * 0.3, z), 0.5, 0.28, "y", "tyre", segments=12)
    # Roof: beams and lit panels.
    h.box((-S, TOP, -S), (S, TOP + 0.3, S), "dark")
    for x in (-12, -6, 0, 6, 12):
        h.box((x - 0.15, TOP - 0.6, -S), (x + 0.15, TOP, S), "grey")
    for x in (-9, -3, 3, 9):
        for z in (-9, 0, 9):
            h.box((x - 1.2, TOP - 0.12, z - 0.3), (x + 1.2, TOP - 0.05, z + 0.3), "head_lit")
    t = kit.part("turntable")
    t.cylinder((0, 0.05, 0), 7.5, 0.1, "y", "grey", segments=32)
    t.cylinder((0, 0.11, 0), 7.0, 0.02, "y", "floor_garage", segments=32)
    for i in range(16):
        a = i * math.pi / 8
        c, s = math.cos(a), math.sin(a)
        t.quad_facing([(c * 1.0 - s * 0.08, 0.125, s * 1.0 + c * 0.08), (c * 6.8 - s * 0.08, 0.125, s * 6.8 + c * 0.08),
                       (c * 6.8 + s * 0.08, 0.125, s * 6.8 - c * 0.08), (c * 1.0 + s * 0.08, 0.125, s * 1.0 - c * 0.08)],
                      (0, 1, 0), "trim")
    kit.bake_occlusion(reach=1.5, n_dirs=16, floor=False)
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
