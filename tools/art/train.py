"""The train: assets/models/train.glb, a locomotive and two carriages, 60 m from buffer
to buffer, standing on the rails (their tops 0.12 m over the ground) at its origin, which
is the middle of the train; it runs toward +z. One node per vehicle: loco, carriage_1,
carriage_2.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

HX = 1.5
RAIL = 0.12


def bogies(p, z0, z1):
    for zc in (z0 + 2.5, z1 - 2.5):
        p.box((-1.1, RAIL + 0.35, zc - 1.4), (1.1, RAIL + 0.9, zc + 1.4), "dark")
        for dz in (-0.9, 0.9):
            for side in (-1, 1):
                p.cylinder((side * 0.75, RAIL + 0.45, zc + dz), 0.45, 0.15, "x", "grey", segments=12)


def loco(out_len=20.0):
    p = kit.part("loco", None, (0, 0, 20.0))
    hz = out_len / 2
    p.box((-HX, RAIL + 0.9, -hz), (HX, RAIL + 1.3, hz), "dark")
    # Long hood with a cab toward the front and a sloped nose.
    p.box((-HX + 0.15, RAIL + 1.3, -hz + 0.3), (HX - 0.15, RAIL + 3.4, hz - 4.5), "train_blue", bevel=0.12)
    p.box((-HX, RAIL + 1.3, hz - 4.5), (HX, RAIL + 4.1, hz - 1.5), "train_blue", bevel=0.15, segments=2)
    p.prism([(hz - 1.5, RAIL + 1.3), (hz, RAIL + 1.3), (hz, RAIL + 2.4), (hz - 1.5, RAIL + 3.0)], -HX + 0.1, HX - 0.1,
            "train_blue")
    p.box((-HX - 0.01, RAIL + 2.7, hz - 4.2), (HX + 0.01, RAIL + 3.6, hz - 2.2), "glass")
    p.box((-HX + 0.3, RAIL + 2.8, hz - 1.52), (HX - 0.3, RAIL + 3.7, hz - 1.48), "glass")
    for side in (-1, 1):
        p.box((side * HX - 0.01, RAIL + 1.5, -hz + 0.3), (side * HX + 0.01, RAIL + 1.8, hz), "yellow")
        p.box((side * 0.9 - 0.2, RAIL + 1.8, hz), (side * 0.9 + 0.2, RAIL + 2.1, hz + 0.03), "head_lit")
    for i in range(6):
        z = -hz + 1.5 + i * 2.0
        p.box((-HX + 0.1, RAIL + 2.2, z), (HX - 0.1, RAIL + 3.2, z + 0.8), "grey")
    p.box((-0.8, RAIL + 3.4, -hz + 3.0), (0.8, RAIL + 3.8, -hz + 6.0), "dark", bevel=0.1)
    bogies(p, -hz, hz)
    p.box((-HX, RAIL + 0.7, hz - 0.1), (HX, RAIL + 1.0, hz + 0.3), "yellow")


def carriage(name, z):
    p = kit.part(name, None, (0, 0, z))
    hz = 9.5
    p.box((-HX, RAIL + 0.95, -hz), (HX, RAIL + 1.25, hz), "dark")
    p.box((-HX, RAIL + 1.25, -hz), (HX, RAIL + 3.9, hz), "train_cream", bevel=0.1)
    p.box((-HX + 0.05, RAIL + 3.8, -hz), (HX - 0.05, RAIL + 4.2, hz), "grey", bevel=0.3, segments=2)
    for side in (-1, 1):
        p.box((side * HX - 0.01, RAIL + 1.3, -hz), (side * HX + 0.01, RAIL + 1.7, hz), "train_blue")
        for i in range(8):
            zz = -hz + 1.4 + i * 2.2
            p.box((side * HX - 0.02, RAIL + 2.2, zz), (side * HX + 0.02, RAIL + 3.2, zz + 1.6), "glass")
    bogies(p, -hz, hz)


def build(out):
    kit.reset()
    loco()
    carriage("carriage_1", 0.0)
    carriage("carriage_2", -20.0)
    kit.bake_occlusion(reach=1.5)
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
