"""Street furniture, trees and people: assets/models/props.glb, one root node each,
standing on the ground at its pivot:
  tree_round, tree_pine, tree_birch   three trees, about 8 m tall
  street_lamp                          a lamp post, its lamp (lamp_glow, lit at night) 6 m up
  fence                                a 4 m fence panel along x
  cone                                 a traffic cone, 1.1 m, striped
  person_a, person_b, person_c         passengers, facing +z
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import people  # noqa: E402


def tree_round(x):
    t = kit.part("tree_round", None, (x, 0, 0))
    t.cylinder((0, 1.4, 0), 0.22, 2.8, "y", "bark", segments=7, radius2=0.16)
    t.sphere((0, 4.3, 0), 1.9, "leaf", rings=5, segments=8, scale=(1, 1.1, 1))
    t.sphere((0.8, 3.6, 0.5), 1.2, "leaf_dark", rings=4, segments=7)
    t.sphere((-0.7, 5.2, -0.3), 1.1, "leaf_light", rings=4, segments=7)


def tree_pine(x):
    t = kit.part("tree_pine", None, (x, 0, 0))
    t.cylinder((0, 1.0, 0), 0.2, 2.0, "y", "bark", segments=6)
    for i, (y, r) in enumerate(((2.6, 2.0), (4.3, 1.6), (5.9, 1.15), (7.2, 0.7))):
        t.cylinder((0, y, 0), r, 2.0 - i * 0.25, "y", "leaf_dark", segments=8, radius2=0.05)


def tree_birch(x):
    t = kit.part("tree_birch", None, (x, 0, 0))
    t.cylinder((0, 2.5, 0), 0.14, 5.0, "y", "white", segments=6, radius2=0.1)
    for i in range(3):
        a = i * 2.1
        t.sphere((math.cos(a) * 0.6, 4.6 + i * 0.9, math.sin(a) * 0.6), 1.2 - i * 0.15, "leaf_light", rings=4, segments=7)


def street_lamp(x):
    p = kit.part("street_lamp", None, (x, 0, 0))
    p.box((-0.2, 0.0, -0.2), (0.2, 0.3, 0.2), "concrete")
    p.cylinder((0, 3.15, 0), 0.09, 5.9, "y", "dark", segments=8, radius2=0.06)
    p.box((-0.05, 5.9, -0.05), (0.05, 6.0, 1.5), "dark")
    p.box((-0.22, 5.85, 1.2), (0.22, 6.05, 1.9), "dark", bevel=0.05)
    g = kit.part("lamp_glow", p, (0, 5.82, 1.55))
    g.box((-0.18, -0.04, -0.3), (0.18, 0.03, 0.3), "glow_lamp")


def fence(x):
    f = kit.part("fence", None, (x, 0, 0))
    for px in (-2.0, 0.0, 2.0):
        f.box((px - 0.06, 0.0, -0.06), (px + 0.06, 1.5, 0.06), "wood", bevel=0.02)
    for y in (0.45, 1.15):
        f.box((-2.0, y, -0.03), (2.0, y + 0.14, 0.03), "wood")
    for i in range(12):
        px = -1.85 + i * 0.335
        f.box((px - 0.06, 0.1, 0.03), (px + 0.06, 1.4, 0.06), "wood")


def cone(x):
    c = kit.part("cone", None, (x, 0, 0))
    c.box((-0.3, 0.0, -0.3), (0.3, 0.06, 0.3), "orange", bevel=0.02)
    c.cylinder((0, 0.33, 0), 0.22, 0.54, "y", "orange", segments=10, radius2=0.14)
    c.cylinder((0, 0.71, 0), 0.14, 0.22, "y", "white", segments=10, radius2=0.09)
    c.cylinder((0, 0.96, 0), 0.09, 0.28, "y", "orange", segments=10, radius2=0.02)


def build(out):
    kit.reset()
    tree_round(-20)
    tree_pine(-14)
    tree_birch(-8)
    street_lamp(-4)
    fence(0)
    cone(4)
    people.person("person_a", None, (12, 0, 0), "shirt_red", "trousers", "skin")
    people.person("person_b", None, (14, 0, 0), "shirt_green", "trousers", "skin_dark", height=1.65)
    people.person("person_c", None, (16, 0, 0), "shirt_blue", "trousers", "skin", hair="dark", height=1.82)
    kit.bake_occlusion()
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
