"""The rigid cargo truck: assets/models/truck.glb.

A cab-over cab and a box body on one chassis; 11 m long, 2.5 m wide, 3.8 m high, origin
on the road under the middle of the physics wheelbase, facing +z. Nodes moved or lit on
their own: wheel_fl, wheel_fr, wheel_rl, wheel_rr (the physics wheels: 6.4 m wheelbase,
2.1 m track, as the body's vehicle_build has them), wheel_r2_l, wheel_r2_r (the second rear
axle, which the scene rolls with the distance driven), lamps_head, lamps_brake,
lamps_ind_l, lamps_ind_r.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import vehicles  # noqa: E402

HX, HZ = 1.25, 5.5


def build(out):
    kit.reset()
    body = kit.part("body")
    # Chassis rails, fuel tank and side guards.
    body.box((-0.5, 0.55, -HZ), (0.5, 0.85, HZ - 0.3), "dark")
    body.box((-HX + 0.1, 0.55, -1.5), (-HX + 0.35, 1.0, 0.4), "chrome", bevel=0.08)
    for side in (-1, 1):
        body.box((side * HX - 0.04, 0.5, -2.3), (side * HX + 0.02, 0.6, 2.2), "grey")
    vehicles.truck_cab(body, HZ, "truck_red", height=3.3, length=2.8)
    # Box body with corner posts and ribs.
    body.box((-HX, 1.0, -HZ), (HX, 1.15, 2.6), "trim")
    body.box((-HX + 0.02, 1.15, -HZ + 0.02), (HX - 0.02, 3.85, 2.55), "white", bevel=0.04)
    for z in (-HZ + 0.05, -3.0, -0.5, 2.0):
        for side in (-1, 1):
            body.box((side * HX - 0.04, 1.15, z - 0.06), (side * HX + 0.04, 3.85, z + 0.06), "grey")
    body.box((-HX, 3.8, -HZ), (HX, 3.9, 2.6), "grey")
    # A red band along the box.
    for side in (-1, 1):
        body.box((side * HX - 0.01, 2.2, -HZ + 0.2), (side * HX + 0.01, 2.6, 2.4), "truck_red")
    # Rear doors.
    body.box((-HX + 0.05, 1.2, -HZ - 0.03), (-0.02, 3.8, -HZ + 0.02), "grey")
    body.box((0.02, 1.2, -HZ - 0.03), (HX - 0.05, 3.8, -HZ + 0.02), "grey")
    body.box((-HX, 0.45, -HZ - 0.1), (HX, 0.65, -HZ + 0.1), "trim")
    lit = vehicles.lit_nodes(body)
    vehicles.front_lamps(body, lit, HZ, HX, y=0.85, ind_y=1.05)
    vehicles.rear_lamps(body, lit, -HZ - 0.1, HX, y=0.75)
    vehicles.mirrors(body, HX, HZ - 0.45)
    vehicles.physics_wheels(body, wheelbase=6.4)
    vehicles.fixed_axle(body, "wheel_r2", -4.5)
    kit.bake_occlusion()
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
