"""The building kit: assets/models/buildings.glb, four town buildings on a 20 x 20 m
footprint, standing on the ground at their pivots: building_a (12 m, three floors of
flats over shops), building_b (18 m, offices), building_c (26 m, flats with balconies),
building_d (34 m, a tower). Shop fronts with awnings, window rows,
a parapet and roof plant; a few windows lit at night.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
from mathutils import Vector  # noqa: E402

H = 10.0  # half the footprint


def walls():
    """(outward axis, sign) for the four walls, and a function placing a point given
    along the wall (u), up (y) and out of it (w)."""
    def at(axis, sign):
        def f(u, y, w):
            return (sign * (H + w), y, u) if axis == "x" else (u * -sign, y, sign * (H + w))
        return f
    return [at("x", 1), at("x", -1), at("z", 1), at("z", -1)]


def box_on_wall(p, place, u0, u1, y0, y1, w0, w1, mat, bevel=0.0):
    a, b = place(u0, y0, w0), place(u1, y1, w1)
    p.box(tuple(min(a[i], b[i]) for i in range(3)), tuple(max(a[i], b[i]) for i in range(3)), mat, bevel=bevel)


def quad_on_wall(p, place, u0, u1, y0, y1, w, mat):
    """A flat panel on the wall, facing out of it: windows cost two triangles each."""
    out = Vector(place(0, 0, 1)) - Vector(place(0, 0, 0))
    p.quad_facing([place(u0, y0, w), place(u1, y0, w), place(u1, y1, w), place(u0, y1, w)], out, mat)


def building(name, x, height, paint, floors_from=4.0, floor_h=3.0, cols=5, shops=True, balconies=False, awning="awning_red"):
    p = kit.part(name, None, (x, 0, 0))
    p.box((-H, 0.0, -H), (H, height, H), paint)
    p.box((-H - 0.15, height, -H - 0.15), (H + 0.15, height + 0.6, H + 0.15), "concrete")
    p.box((-H + 0.3, height, -H + 0.3), (H - 0.3, height + 0.35, H - 0.3), "dark")
    p.box((-3, height + 0.3, -2), (1, height + 2.0, 3), "grey", bevel=0.1)
    p.box((3, height + 0.3, 3), (6, height + 1.4, 6), "concrete", bevel=0.1)
    p.box((-H - 0.05, 0.0, -H - 0.05), (H + 0.05, 0.6, H + 0.05), "concrete")
    step = 2 * H / cols
    lit_every = 7
    count = 0
    for wi, place in enumerate(walls()):
        if shops:
            # Ground floor: shop windows between piers, a door, an awning.
            box_on_wall(p, place, -H, H, 3.5, 4.0, 0.0, 0.12, "concrete")
            for c in range(cols):
                u0 = -H + c * step + 0.4
                u1 = u0 + step - 0.8
                mat = "dark" if c == cols // 2 else "glass"
                quad_on_wall(p, place, u0 - 0.1, u1 + 0.1, 0.5 if mat == "glass" else 0.0, 3.3, 0.02, "trim")
                quad_on_wall(p, place, u0, u1, 0.6 if mat == "glass" else 0.0, 3.2, 0.04, mat)
            box_on_wall(p, place, -H + 0.4, H - 0.4, 3.3, 3.45, 0.0, 1.4, awning if wi % 2 == 0 else "awning_green")
        y = floors_from
        while y + floor_h <= height - 0.5:
            for c in range(cols):
                uc = -H + (c + 0.5) * step
                count += 1
                mat = "glow_window" if count % lit_every == 0 else "glass"
                # The pane alone: frames would double the triangles of the town, the
                # largest share of a frame's on a phone.
                quad_on_wall(p, place, uc - 0.95, uc + 0.95, y + 0.62, y + 2.28, 0.03, mat)
                if balconies and c % 2 == 0:
                    box_on_wall(p, place, uc - 1.2, uc + 1.2, y + 0.3, y + 0.45, 0.0, 0.9, "concrete")
                    quad_on_wall(p, place, uc - 1.2, uc + 1.2, y + 0.45, y + 1.1, 0.9, "grey")
            y += floor_h


def build(out):
    kit.reset()
    building("building_a", -45, 12.0, "plaster")
    building("building_b", -15, 18.0, "plaster_blue", cols=6, awning="awning_green")
    building("building_c", 15, 26.0, "brick", balconies=True)
    building("building_d", 45, 34.0, "plaster_green", cols=6, floor_h=3.4)
    kit.bake_occlusion(reach=2.0, n_dirs=16)
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
