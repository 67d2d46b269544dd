"""The rail crossing and the toll booth's moving and lit parts: assets/models/crossing.glb.

Nodes, each with its pivot where the scene object showing it stands:
  arm          the striped barrier arm, 11 m along x, centred on its pivot (it is the
               scene's arm object, which sits halfway along the arm)
  barrier_post the post and counterweight under an arm's hinge, on the ground
  signal       the crossing signal: post, crossbuck and the lamps' housing, on the ground
  lamps_red    the two red lenses, lit, centred 3.5 m up on the signal (the red light
               object's place); lamps_green the green one
  flagman      the crossing keeper in an orange vest, standing on the ground
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402

import people  # noqa: E402


def build(out):
    kit.reset()
    arm = kit.part("arm", None, (0, 5, 0))
    n = 8
    seg = 11.0 / n
    for i in range(n):
        x0 = -5.5 + i * seg
        arm.box((x0, -0.1, -0.08), (x0 + seg, 0.1, 0.08), "red" if i % 2 else "white", bevel=0.02)
    for x in (-3.0, 0.0, 3.0):
        arm.box((x - 0.08, -0.06, 0.08), (x + 0.08, 0.06, 0.11), "red_lit")

    post = kit.part("barrier_post", None, (-4, 0, 0))
    post.box((-0.25, 0.0, -0.25), (0.25, 0.15, 0.25), "concrete")
    post.box((-0.15, 0.15, -0.15), (0.15, 1.0, 0.15), "grey", bevel=0.04)
    post.box((-0.3, 0.9, -0.2), (0.3, 1.3, 0.2), "dark", bevel=0.05)

    sig = kit.part("signal", None, (4, 0, 0))
    sig.box((-0.3, 0.0, -0.3), (0.3, 0.15, 0.3), "concrete")
    sig.cylinder((0, 2.2, 0), 0.08, 4.3, "y", "grey", segments=8)
    for a in (1, -1):
        sig.poly([(-0.9, 4.4 - 0.9 * a - 0.12, 0.1), (0.9, 4.4 + 0.9 * a - 0.12, 0.1),
                  (0.9, 4.4 + 0.9 * a + 0.12, 0.1), (-0.9, 4.4 - 0.9 * a + 0.12, 0.1)], "white")
    sig.box((-0.75, 3.2, -0.05), (0.75, 3.8, 0.1), "dark", bevel=0.04)
    for x in (-0.45, 0.45):
        sig.cylinder((x, 3.5, 0.12), 0.22, 0.04, "z", "tail_off", segments=10)
        sig.box((x - 0.25, 3.72, 0.05), (x + 0.25, 3.78, 0.35), "dark")
    sig.box((-0.15, 2.75, 0.05), (0.15, 3.05, 0.12), "dark")

    red = kit.part("lamps_red", None, (8, 3.5, 0))
    for x in (-0.45, 0.45):
        red.cylinder((x, 0, 0.15), 0.21, 0.03, "z", "red_lit", segments=10)
    green = kit.part("lamps_green", None, (8, 3.5, 2))
    green.cylinder((0, -0.6, 0.15), 0.12, 0.03, "z", "green_lit", segments=10)

    people.person("flagman", None, (12, 0, 0), "orange", "trousers", "skin", hat="yellow")
    kit.bake_occlusion()
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
