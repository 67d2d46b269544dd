"""The toll booth: assets/models/booth.glb.

Nodes, each standing on the ground at its pivot:
  booth      the attendant's kiosk, 3 x 3 x 4 m, its window and counter facing -x (the
             lane), a canopy over the lane side, the price board
  attendant  the attendant, seen through the window
  post       the barrier's post under the hinge
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402
import people  # noqa: E402


def build(out):
    kit.reset()
    b = kit.part("booth")
    # Kerbed island, walls, a band of glass all round and a wide window on the lane side.
    b.box((-1.6, 0.0, -2.4), (1.6, 0.2, 2.4), "concrete", bevel=0.05)
    b.box((-1.3, 0.2, -1.8), (1.3, 1.1, 1.8), "white", bevel=0.05)
    b.box((-1.28, 1.1, -1.78), (1.28, 2.5, 1.78), "glass")
    for x in (-1.3, 1.3):
        for z in (-1.8, 0.0, 1.8):
            b.box((x - 0.07, 1.1, z - 0.07), (x + 0.07, 2.5, z + 0.07), "grey")
    b.box((-1.3, 2.5, -1.8), (1.3, 2.75, 1.8), "white")
    b.box((-1.55, 1.05, -1.2), (-1.3, 1.12, 1.2), "grey")
    # Flat roof with a canopy reaching over the lane, and its stripe.
    b.box((-1.6, 2.75, -2.1), (1.6, 3.0, 2.1), "yellow", bevel=0.06)
    b.box((-1.62, 2.8, -2.12), (1.62, 2.9, 2.12), "dark")
    # The price board on the roof, facing the coming traffic (-z).
    b.box((-1.0, 3.0, -0.2), (1.0, 3.6, 0.0), "dark", bevel=0.03)
    b.box((-0.9, 3.08, -0.22), (0.9, 3.52, -0.2), "display")
    # Door at the back.
    b.box((1.29, 0.2, -0.5), (1.33, 2.3, 0.5), "grey")
    people.person("attendant", None, (0, 0.2, 0), "shirt_blue", "trousers", "skin", hat="dark")
    post = kit.part("post", None, (4, 0, 0))
    post.box((-0.3, 0.0, -0.3), (0.3, 0.2, 0.3), "concrete")
    post.box((-0.2, 0.2, -0.2), (0.2, 1.0, 0.2), "yellow", bevel=0.05)
    post.box((-0.25, 0.95, -0.25), (0.25, 1.25, 0.25), "dark", bevel=0.05)
    kit.bake_occlusion()
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
