"""The heavy truck: a tractor with a semi-trailer, assets/models/tractor.glb.

11.5 m long, 2.6 m wide, 4.0 m high, origin on the road under the middle of the physics
wheelbase, facing +z; the trailer rests on the tractor's fifth wheel. Nodes moved or lit
on their own: wheel_fl, wheel_fr (the tractor's steered axle), wheel_rl, wheel_rr (the
trailer's first axle; 6.8 m wheelbase and 2.2 m track, as the body's vehicle_build has
them), wheel_drive_l, wheel_drive_r (the tractor's drive axle), wheel_r2_l, wheel_r2_r (the
trailer's second axle), lamps_head, lamps_brake, lamps_ind_l, lamps_ind_r. The trailer is
rigid with the tractor, so the axles the physics does not place roll with the distance
the whole vehicle drives.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import vehicles  # noqa: E402

HX, HZ = 1.3, 5.5


def build(out):
    kit.reset()
    body = kit.part("body")
    # Tractor: chassis, cab, fuel tanks, exhaust stacks, fifth wheel.
    body.box((-0.5, 0.55, -0.3), (0.5, 0.85, HZ - 0.3), "dark")
    vehicles.truck_cab(body, HZ, "truck_blue", width=2.6, height=3.5, length=2.6)
    for side in (-1, 1):
        body.cylinder((side * (HX - 0.3), 0.8, 2.35), 0.3, 0.8, "z", "chrome", segments=10)
        body.cylinder((side * (HX - 0.15), 2.6, 2.75), 0.08, 2.2, "y", "chrome", segments=8)
        body.box((side * HX - 0.1, 0.9, 1.95), (side * HX, 1.25, 2.8), "truck_blue", bevel=0.04)
    body.cylinder((0, 1.0, 0.6), 0.55, 0.12, "y", "dark", segments=12)
    # Semi-trailer: deck, box, landing legs, under-run guard.
    z_front, z_back = 2.3, -6.0
    body.box((-HX, 1.1, z_back), (HX, 1.35, z_front), "trim")
    body.box((-HX + 0.02, 1.35, z_back + 0.02), (HX - 0.02, 4.0, z_front - 0.02), "white", bevel=0.05)
    for side in (-1, 1):
        body.box((side * HX - 0.01, 1.5, z_back + 0.3), (side * HX + 0.01, 2.0, z_front - 0.3), "truck_blue")
        body.box((side * 0.9 - 0.06, 0.2, -0.9), (side * 0.9 + 0.06, 1.1, -0.78), "grey")
        body.box((side * HX - 0.03, 0.5, -2.2), (side * HX + 0.01, 0.6, -0.6), "grey")
    for z in (z_back + 0.05, -3.6, -1.2, 1.2, z_front - 0.05):
        for side in (-1, 1):
            body.box((side * HX - 0.04, 1.35, z - 0.05), (side * HX + 0.04, 4.0, z + 0.05), "grey")
    body.box((-HX, 3.95, z_back), (HX, 4.05, z_front), "grey")
    # Rear doors with their locking bars.
    body.box((-HX + 0.05, 1.4, z_back - 0.03), (-0.02, 3.95, z_back + 0.02), "grey")
    body.box((0.02, 1.4, z_back - 0.03), (HX - 0.05, 3.95, z_back + 0.02), "grey")
    for x in (-0.9, -0.35, 0.35, 0.9):
        body.box((x - 0.03, 1.45, z_back - 0.06), (x + 0.03, 3.9, z_back - 0.03), "chrome")
    body.box((-HX, 3.7, z_back - 0.04), (HX, 3.8, z_back), "truck_blue")
    body.box((-HX + 0.2, 0.45, z_back - 0.05), (HX - 0.2, 0.6, z_back + 0.1), "trim")
    body.box((-0.5, 0.6, z_back + 0.05), (0.5, 1.1, -2.2), "dark")
    lit = vehicles.lit_nodes(body)
    vehicles.front_lamps(body, lit, HZ, HX, y=0.85, ind_y=1.05)
    vehicles.rear_lamps(body, lit, z_back - 0.05, HX, y=0.85)
    vehicles.mirrors(body, HX, HZ - 0.45, y=2.2)
    vehicles.physics_wheels(body, track=2.2, wheelbase=6.8)
    vehicles.fixed_axle(body, "wheel_drive", 1.3, track=2.2)
    vehicles.fixed_axle(body, "wheel_r2", -4.7, track=2.2)
    kit.bake_occlusion()
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
