"""Low-poly people, and assets/models/people.glb when run as a script.

person(): a figure of one piece (booth attendants, flagmen: people who stand still).

passenger(): a figure whose limbs are nodes of their own, for people who walk: the root
node NAME (hips and torso, pivot on the ground between the feet, facing +z) with the
children NAME_head (pivot at the neck), NAME_arm_l / NAME_arm_r (at the shoulders) and
NAME_leg_l / NAME_leg_r (at the hips); each limb hangs straight down from its pivot, so a
turn about x swings it. The nodes' offsets are the places the scene puts them at.

people.glb holds four passengers: passenger_a (a man in a red shirt, 1.78 m),
passenger_b (a woman in green with a bag, 1.66 m), passenger_c (an older man in a blue
jacket and cap, 1.72 m), passenger_d (a teenager in orange with a backpack, 1.55 m).
Heads and hands are drawn a little large: at phone size a figure reads by its head,
its hair and the gaps between arms, body and legs.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit  # noqa: E402


def person(name, parent, origin, shirt, trousers, skin, hair="hair", hat=None, height=1.75):
    p = kit.part(name, parent, origin)
    k = height / 1.75
    for side in (-1, 1):
        p.box((side * 0.1 - 0.08, 0.0, -0.1), (side * 0.1 + 0.08, 0.85 * k, 0.08), trousers, bevel=0.03)
        p.box((side * 0.1 - 0.08, 0.0, -0.08), (side * 0.1 + 0.08, 0.08, 0.14), "dark")
        p.box((side * 0.28 - 0.06, 0.8 * k, -0.07), (side * 0.28 + 0.06, 1.42 * k, 0.07), shirt, bevel=0.03)
        p.box((side * 0.28 - 0.05, 0.7 * k, -0.05), (side * 0.28 + 0.05, 0.82 * k, 0.05), skin)
    p.box((-0.22, 0.82 * k, -0.12), (0.22, 1.45 * k, 0.12), shirt, bevel=0.05)
    p.box((-0.06, 1.45 * k, -0.05), (0.06, 1.52 * k, 0.05), skin)
    p.box((-0.11, 1.5 * k, -0.12), (0.11, 1.75 * k, 0.11), skin, bevel=0.04)
    p.box((-0.12, 1.66 * k, -0.13), (0.12, 1.77 * k, 0.06), hair, bevel=0.03)
    if hat:
        p.box((-0.14, 1.74 * k, -0.15), (0.14, 1.8 * k, 0.17), hat, bevel=0.02)
    return p


def passenger(name, x, height, top, bottom, skin, hair, shoulders=0.21, hips=0.17, hair_style="short", hat=None,
              skirt=None, bag=None, backpack=None, sleeves=None):
    """One walking figure, its root at (x, 0, 0). `top` colours the torso and sleeves
    (`sleeves` when they differ), `bottom` the hips and legs; a `skirt` hangs over the
    tops of the legs."""
    k = height / 1.75
    # Pivots on whole centimetres: the scene places the limbs at the same offsets.
    hip_y, shoulder_y, neck_y = round(0.9 * k, 2), round(1.42 * k, 2), round(1.47 * k, 2)
    leg_x = round(hips * 0.55, 2)
    arm_x = round(shoulders + 0.08, 2)
    body = kit.part(name, None, (x, 0, 0))
    # Only a part's first colour takes bevels: the kit leaves the flat faces of a
    # bevelled box in the part's first material, so the other colours are plain boxes.
    # The chest, a waist a little narrower than the shoulders, the hips.
    body.box((-shoulders, 1.15 * k, -0.125), (shoulders, shoulder_y + 0.04, 0.125), top, bevel=0.06)
    body.box((-hips + 0.01, hip_y + 0.08, -0.11), (hips - 0.01, 1.2 * k, 0.11), top, bevel=0.04)
    body.box((-hips, hip_y - 0.08, -0.11), (hips, hip_y + 0.1, 0.11), bottom)
    if skirt:
        body.box((-hips - 0.03, hip_y - 0.3 * k, -0.14), (hips + 0.03, hip_y + 0.06, 0.14), skirt)
    if backpack:
        body.box((-0.16, 1.0 * k, -0.3), (0.16, 1.38 * k, -0.12), backpack)
        for side in (-1, 1):
            body.box((side * 0.12 - 0.025, 1.1 * k, -0.13), (side * 0.12 + 0.025, shoulder_y + 0.05, 0.13), backpack)

    head = kit.part(name + "_head", body, (0, neck_y, 0))
    head.box((-0.115, 0.05, -0.115), (0.115, 0.33, 0.12), skin, bevel=0.05)
    head.box((-0.055, -0.04, -0.05), (0.055, 0.07, 0.05), skin)
    head.box((-0.025, 0.14, 0.11), (0.025, 0.2, 0.15), skin)  # the nose: which way the head faces
    if hair_style == "long":
        head.box((-0.13, 0.2, -0.14), (0.13, 0.36, 0.09), hair)
        head.box((-0.13, -0.02, -0.15), (0.13, 0.26, -0.04), hair)
    elif hair_style == "bun":
        head.box((-0.125, 0.22, -0.135), (0.125, 0.355, 0.09), hair)
        head.box((-0.07, 0.22, -0.22), (0.07, 0.34, -0.11), hair)
    else:
        head.box((-0.125, 0.24, -0.135), (0.125, 0.355, 0.1), hair)
        head.box((-0.125, 0.1, -0.135), (0.125, 0.26, -0.06), hair)
    if hat:
        head.box((-0.135, 0.3, -0.14), (0.135, 0.4, 0.12), hat)
        head.box((-0.11, 0.3, 0.1), (0.11, 0.33, 0.24), hat)

    # Facing +z, a figure has its right side at +x (the game's right).
    for s, tag in ((-1, "l"), (1, "r")):
        arm = kit.part(name + "_arm_" + tag, body, (s * arm_x, shoulder_y, 0))
        arm.box((-0.06, -0.52 * k, -0.065), (0.06, 0.04, 0.065), sleeves or top, bevel=0.03)
        arm.box((-0.05, -0.66 * k, -0.055), (0.05, -0.5 * k, 0.055), skin)
        if bag and tag == "r":
            arm.box((-0.04, -0.62 * k, -0.05), (0.04, -0.56 * k, 0.05), "dark")
            arm.box((-0.07, -0.9 * k, -0.16), (0.07, -0.6 * k, 0.16), bag)
        leg = kit.part(name + "_leg_" + tag, body, (s * leg_x, hip_y, 0))
        leg.box((-0.075, -hip_y + 0.07, -0.085), (0.075, 0.02, 0.085), bottom, bevel=0.03)
        leg.box((-0.07, -hip_y, -0.09), (0.07, -hip_y + 0.09, 0.16), "dark")
    return body


def build(out):
    kit.reset()
    passenger("passenger_a", 0, 1.78, "shirt_red", "trousers", "skin", "hair", shoulders=0.22)
    passenger("passenger_b", 2, 1.66, "shirt_green", "dark", "skin_dark", "hair", shoulders=0.18, hips=0.17,
              hair_style="bun", skirt="trousers", bag="wood")
    passenger("passenger_c", 4, 1.72, "shirt_blue", "plaster", "skin", "concrete", shoulders=0.23, hips=0.19,
              hat="trim", sleeves="shirt_blue")
    passenger("passenger_d", 6, 1.55, "orange", "trousers", "skin", "dark", shoulders=0.18, hips=0.15,
              hair_style="long", backpack="truck_blue")
    kit.bake_occlusion(reach=0.6)
    kit.export(out)


if __name__ == "__main__":
    build(sys.argv[sys.argv.index("--") + 1])
