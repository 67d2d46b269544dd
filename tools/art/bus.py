"""The city bus: assets/models/bus.glb.

Origin on the road under the middle of the wheelbase, facing +z; 11 m long, 2.5 m wide,
3.1 m high. Nodes the game moves or lights on their own: wheel_fl, wheel_fr, wheel_rl,
wheel_rr (pivot at the axle, the physics wheels' places: 6 m wheelbase, 2.1 m track),
door_front, door_middle (right side, hinged at their front edge), lamps_head,
lamps_brake, lamps_ind_l, lamps_ind_r (the lit lenses, drawn when the lamps are on).
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

L, W, H = 11.0, 2.5, 3.1
HZ, HX = L / 2, W / 2
AXLE = 3.0
R = 0.55


def build(out):
    kit.reset()
    body = kit.part("body")
    paint = "bus_yellow"
    # Lower body between the wheel arches, a bevelled skirt.
    for z0, z1 in ((-HZ, -AXLE - 0.75), (-AXLE + 0.75, AXLE - 0.75), (AXLE + 0.75, HZ)):
        body.box((-HX, 0.32, z0), (HX, 1.05, z1), paint, bevel=0.06)
    # Over the arches and the main shell up to the windows.
    body.box((-HX, 0.95, -HZ), (HX, 1.3, HZ), paint, bevel=0.08)
    # Wheel housings: dark, set in, so the arch reads.
    for z in (-AXLE, AXLE):
        body.box((-HX + 0.08, 0.3, z - 0.74), (HX - 0.08, 1.0, z + 0.74), "dark")
    # A stripe along the sides.
    body.box((-HX - 0.01, 1.05, -HZ + 0.1), (HX + 0.01, 1.15, HZ - 0.1), "white")
    # Windows: glass band set slightly in, pillars and frames over it.
    body.box((-HX + 0.04, 1.3, -HZ + 0.1), (HX - 0.04, 2.62, HZ - 0.05), "glass")
    body.box((-HX, 1.3, -HZ), (HX, 1.38, HZ), "trim")
    body.box((-HX, 2.55, -HZ), (HX, 2.62, HZ), "trim")
    pillars = [-HZ + 0.08 + i * 1.32 for i in range(9)]
    for z in pillars:
        for side in (-1, 1):
            # No pillar across the doors on the right.
            if side == 1 and (3.9 < z < 5.2 or -0.7 < z < 0.7):
                continue
            body.box((side * HX - 0.05, 1.3, z - 0.07), (side * HX + 0.05, 2.62, z + 0.07), paint)
    # Front and rear ends around the glass.
    body.box((-HX, 1.3, HZ - 0.12), (-HX + 0.12, 2.62, HZ), paint)
    body.box((HX - 0.12, 1.3, HZ - 0.12), (HX, 2.62, HZ), paint)
    body.box((-HX, 1.3, -HZ), (HX, 1.8, -HZ + 0.12), paint)
    body.box((-HX, 2.4, -HZ), (HX, 2.62, -HZ + 0.12), paint)
    # Roof with a rounded edge and two roof boxes (the air conditioning).
    body.box((-HX, 2.6, -HZ), (HX, 3.0, HZ), paint, bevel=0.18, segments=2)
    body.box((-0.8, 2.98, -2.5), (0.8, 3.15, 0.5), "white", bevel=0.06)
    body.box((-0.6, 2.98, 1.2), (0.6, 3.1, 2.6), "grey", bevel=0.04)
    # Destination display over the windscreen.
    kit.textured_material("destination", kit.sign_pixels("42 CENTRE", 64, 10, (1.0, 0.6, 0.1, 1), (0.05, 0.05, 0.05, 1)),
                          64, 10)
    body.box((-1.02, 2.36, HZ - 0.03), (1.02, 2.6, HZ), "trim")
    body.sign((-1.0, 2.38, HZ - 0.02), (1.0, 2.58, HZ + 0.01), "destination")
    # Bumpers.
    body.box((-HX - 0.03, 0.3, HZ - 0.05), (HX + 0.03, 0.55, HZ + 0.12), "trim", bevel=0.05)
    body.box((-HX - 0.03, 0.3, -HZ - 0.12), (HX + 0.03, 0.55, -HZ + 0.05), "trim", bevel=0.05)
    # Lamps, unlit; the lit lenses are their own nodes in front of them.
    for side in (-1, 1):
        body.box((side * 0.95 - 0.22, 0.65, HZ - 0.02), (side * 0.95 + 0.22, 0.85, HZ + 0.03), "lamp_off", bevel=0.02)
        body.box((side * 1.12 - 0.08, 0.9, HZ - 0.02), (side * 1.12 + 0.08, 1.0, HZ + 0.03), "amber_off")
        body.box((side * 1.0 - 0.16, 0.65, -HZ - 0.03), (side * 1.0 + 0.16, 0.95, -HZ + 0.02), "tail_off", bevel=0.02)
        body.box((side * 1.0 - 0.16, 1.0, -HZ - 0.03), (side * 1.0 + 0.16, 1.12, -HZ + 0.02), "amber_off")
        # Mirrors on arms at the front corners.
        body.box((side * HX, 2.2, HZ - 0.3), (side * (HX + 0.35), 2.26, HZ - 0.24), "trim")
        body.box((side * (HX + 0.28) - 0.06, 1.65, HZ - 0.34), (side * (HX + 0.28) + 0.06, 2.25, HZ - 0.2), "dark",
                 bevel=0.03)
    # Rear engine grille.
    for i in range(5):
        y = 1.85 + i * 0.1
        body.box((-0.9, y, -HZ - 0.02), (0.9, y + 0.04, -HZ + 0.02), "trim")

    # Doors on the right side, hinged at their front edge.
    for name, z0, z1 in (("door_front", 3.95, 5.15), ("door_middle", -0.65, 0.65)):
        d = kit.part(name, body, (HX + 0.02, 0, z1))
        d.box((-0.04, 0.35, z0 - z1), (0.04, 2.55, 0), "trim", bevel=0.02)
        d.box((-0.05, 0.55, z0 - z1 + 0.08), (0.05, 2.45, -0.08), "glass")
        d.box((-0.055, 1.2, z0 - z1 + 0.08), (0.055, 1.28, -0.08), "trim")

    # The lit lenses.
    head = kit.part("lamps_head", body)
    brake = kit.part("lamps_brake", body)
    ind = {-1: kit.part("lamps_ind_l", body), 1: kit.part("lamps_ind_r", body)}
    for side in (-1, 1):
        head.box((side * 0.95 - 0.22, 0.65, HZ + 0.03), (side * 0.95 + 0.22, 0.85, HZ + 0.05), "head_lit")
        brake.box((side * 1.0 - 0.16, 0.65, -HZ - 0.05), (side * 1.0 + 0.16, 0.95, -HZ - 0.03), "tail_lit")
        ind[side].box((side * 1.12 - 0.08, 0.9, HZ + 0.03), (side * 1.12 + 0.08, 1.0, HZ + 0.05), "amber_lit")
        ind[side].box((side * 1.0 - 0.16, 1.0, -HZ - 0.05), (side * 1.0 + 0.16, 1.12, -HZ - 0.03), "amber_lit")
        ind[side].box((side * (HX + 0.01), 1.05, 4.2), (side * (HX + 0.03), 1.15, 4.5), "amber_lit")

    for name, x, z in (("wheel_fl", -1.05, AXLE), ("wheel_fr", 1.05, AXLE), ("wheel_rl", -1.05, -AXLE),
                       ("wheel_rr", 1.05, -AXLE)):
        kit.wheel(body, name, (x, R, z), R, 0.36, side=1 if x > 0 else -1)

    kit.bake_occlusion()
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
