"""Traffic: assets/models/cars.glb, one root node per kind of car: hatch, sedan, van,
pickup and taxi, and the wheel they all share. Each car stands on the road at its
origin, faces +z and fits the traffic collider's 1.9 x 1.5 x 4.4 m box; its wheels are
scene objects showing the node wheel (pivot at the axle, its rim facing +x: turned half
round for the left side), at x +-0.76, y 0.33, z +-1.35 on every kind.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

HX = 0.9
R = 0.33
AXLE = 1.35


def car(name, paint, length=4.4, cabin=(-1.3, 0.9), roof=1.45, box_bed=False, tall=False, taxi=False, x=0.0):
    hz = length / 2
    root = kit.part(name, None, (x, 0, 0))
    root.box((-HX, 0.28, -hz), (HX, 0.85, hz), paint, bevel=0.14, segments=2)
    zb, zf = cabin
    top = roof + (0.35 if tall else 0)
    # Greenhouse: glass in a sloped profile, a roof panel over it, pillars at the sides.
    root.prism([(zb - 0.15, 0.84), (zf + 0.45, 0.84), (zf - 0.15, top - 0.06), (zb + 0.15, top - 0.06)], -HX + 0.1,
               HX - 0.1, "glass")
    root.box((-HX + 0.08, top - 0.08, zb + 0.1), (HX - 0.08, top, zf - 0.1), paint, bevel=0.05)
    for side in (-1, 1):
        root.box((side * (HX - 0.1) - 0.04, 0.84, (zb + zf) / 2 - 0.06), (side * (HX - 0.1) + 0.04, top - 0.05,
                                                                          (zb + zf) / 2 + 0.06), paint)
        # Lamps and mirrors.
        root.box((side * 0.6 - 0.18, 0.62, hz - 0.04), (side * 0.6 + 0.18, 0.75, hz + 0.02), "lamp_off", bevel=0.02)
        root.box((side * 0.65 - 0.15, 0.62, -hz - 0.02), (side * 0.65 + 0.15, 0.76, -hz + 0.04), "tail_off", bevel=0.02)
        root.box((side * HX, 0.95, zf + 0.2), (side * (HX + 0.12), 1.05, zf + 0.3), "dark")
    root.box((-HX - 0.02, 0.28, hz - 0.12), (HX + 0.02, 0.45, hz + 0.04), "trim", bevel=0.04)
    root.box((-HX - 0.02, 0.28, -hz - 0.04), (HX + 0.02, 0.45, -hz + 0.12), "trim", bevel=0.04)
    root.box((-0.45, 0.45, hz - 0.01), (0.45, 0.58, hz + 0.02), "dark")
    # Dark arches.
    for z in (AXLE, -AXLE):
        root.box((-HX - 0.01, 0.25, z - 0.42), (HX + 0.01, 0.5, z + 0.42), "dark")
    if box_bed:
        root.box((-HX + 0.02, 0.85, -hz + 0.05), (HX - 0.02, 1.05, zb - 0.2), "trim")
        root.box((-HX, 0.85, -hz), (HX, 1.1, -hz + 0.08), paint)
    if taxi:
        root.box((-0.3, top, -0.2), (0.3, top + 0.18, 0.2), "yellow", bevel=0.03)
        root.box((-0.26, top + 0.04, 0.2), (0.26, top + 0.14, 0.21), "dark")
        for side in (-1, 1):
            for i in range(5):
                z = -1.6 + i * 0.7
                root.box((side * HX - 0.01, 0.7, z), (side * HX + 0.01, 0.78, z + 0.35), "dark")
    return root


def build(out):
    kit.reset()
    car("hatch", "car_red", length=3.9, cabin=(-1.7, 0.6), x=-6)
    car("sedan", "car_blue", cabin=(-1.2, 0.8), x=-3)
    car("van", "car_silver", cabin=(-2.0, 1.2), tall=True, x=0)
    car("pickup", "car_green", cabin=(-0.4, 0.9), box_bed=True, x=3)
    car("taxi", "taxi_yellow", cabin=(-1.2, 0.8), taxi=True, x=6)
    kit.wheel(None, "wheel", (9, R, 0), R, 0.24, side=1, segments=10, studs=False)
    kit.bake_occlusion()
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
