"""Low-poly people: a body of a few bevelled boxes, standing on the ground at the
origin and facing +z, about 1.75 m tall."""
import kit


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
