"""Parts the heavy vehicles share: a truck cab, lamp clusters and their lit lenses,
mirrors. Coordinates as in kit.py (x right, y up, z forward, origin on the road)."""
import kit

R = 0.55


def truck_cab(body, z_front, paint, width=2.5, height=3.3, length=2.3):
    """A cab-over truck cab whose front face is at z_front."""
    hx = width / 2
    z0 = z_front - length
    body.box((-hx, 0.9, z0), (hx, 1.6, z_front), paint, bevel=0.08)
    body.box((-hx, 1.6, z0), (hx, height - 0.3, z_front - 0.25), paint, bevel=0.06)
    body.box((-hx + 0.02, height - 0.35, z0), (hx - 0.02, height, z_front - 0.4), paint, bevel=0.15, segments=2)
    # Windscreen, set back a little, with its frame; side windows.
    body.box((-hx + 0.1, 1.75, z_front - 0.3), (hx - 0.1, height - 0.4, z_front - 0.2), "glass")
    body.box((-hx, 1.7, z_front - 0.3), (hx, 1.78, z_front - 0.18), "trim")
    for side in (-1, 1):
        body.box((side * hx - 0.02, 1.8, z_front - 1.2), (side * hx + 0.02, height - 0.45, z_front - 0.35), "glass")
        # Steps under the doors.
        body.box((side * (hx - 0.05) - 0.1, 0.45, z_front - 1.2), (side * (hx - 0.05) + 0.1, 0.55, z_front - 0.5), "trim")
    # Grille and bumper.
    for i in range(4):
        y = 1.0 + i * 0.14
        body.box((-0.8, y, z_front - 0.02), (0.8, y + 0.07, z_front + 0.02), "trim")
    body.box((-hx - 0.02, 0.4, z_front - 0.1), (hx + 0.02, 0.75, z_front + 0.1), "trim", bevel=0.05)
    # Sun visor.
    body.box((-hx, height - 0.42, z_front - 0.25), (hx, height - 0.35, z_front + 0.05), paint)


def front_lamps(body, lit, z, hx, y=0.85, ind_y=1.0):
    head, ind = lit["head"], lit["ind"]
    for side in (-1, 1):
        body.box((side * (hx - 0.3) - 0.2, y - 0.1, z - 0.02), (side * (hx - 0.3) + 0.2, y + 0.1, z + 0.03), "lamp_off",
                 bevel=0.02)
        body.box((side * (hx - 0.1) - 0.08, ind_y - 0.05, z - 0.02), (side * (hx - 0.1) + 0.08, ind_y + 0.05, z + 0.03),
                 "amber_off")
        head.box((side * (hx - 0.3) - 0.2, y - 0.1, z + 0.03), (side * (hx - 0.3) + 0.2, y + 0.1, z + 0.05), "head_lit")
        ind[side].box((side * (hx - 0.1) - 0.08, ind_y - 0.05, z + 0.03), (side * (hx - 0.1) + 0.08, ind_y + 0.05, z + 0.05),
                      "amber_lit")


def rear_lamps(body, lit, z, hx, y=0.8):
    brake, ind = lit["brake"], lit["ind"]
    for side in (-1, 1):
        x = side * (hx - 0.25)
        body.box((x - 0.15, y - 0.12, z - 0.03), (x + 0.15, y + 0.12, z + 0.02), "tail_off", bevel=0.02)
        body.box((x - 0.15, y + 0.16, z - 0.03), (x + 0.15, y + 0.26, z + 0.02), "amber_off")
        brake.box((x - 0.15, y - 0.12, z - 0.05), (x + 0.15, y + 0.12, z - 0.03), "tail_lit")
        ind[side].box((x - 0.15, y + 0.16, z - 0.05), (x + 0.15, y + 0.26, z - 0.03), "amber_lit")


def lit_nodes(body):
    return {"head": kit.part("lamps_head", body), "brake": kit.part("lamps_brake", body),
            "ind": {-1: kit.part("lamps_ind_l", body), 1: kit.part("lamps_ind_r", body)}}


def mirrors(body, hx, z, y=2.0):
    for side in (-1, 1):
        body.box((side * hx, y + 0.4, z - 0.04), (side * (hx + 0.35), y + 0.46, z + 0.04), "trim")
        body.box((side * (hx + 0.3) - 0.06, y - 0.2, z - 0.1), (side * (hx + 0.3) + 0.06, y + 0.45, z + 0.04), "dark",
                 bevel=0.03)


def physics_wheels(body, track=2.1, wheelbase=6.0, radius=R):
    """The four wheels the vehicle's physics places: named for the scene's wheel objects."""
    hz = wheelbase / 2
    for name, x, z in (("wheel_fl", -track / 2, hz), ("wheel_fr", track / 2, hz), ("wheel_rl", -track / 2, -hz),
                       ("wheel_rr", track / 2, -hz)):
        kit.wheel(body, name, (x, radius, z), radius, 0.36, side=1 if x > 0 else -1)


def fixed_axle(body, name, z, track=2.1, radius=R):
    """An axle the physics does not place: its two wheels are nodes of the body, which
    the scene draws on their own and rolls by the distance driven."""
    for side in (-1, 1):
        kit.wheel(body, "%s_%s" % (name, "l" if side < 0 else "r"), (side * track / 2, radius, z), radius, 0.36, side=side)
