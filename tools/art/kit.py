"""The modelling kit shared by the model scripts: a fresh empty scene, the palette's
materials, parts (Blender objects that become glTF nodes) built from bevelled boxes,
cylinders and wedges, box-projected UVs, ambient occlusion baked into vertex colours,
and the glTF binary export.

Coordinates are the game's: x right, y up, z forward (vehicles face +z), metres. A part's
geometry is given in the part's own frame; its origin is where the node pivots (a wheel
at its axle, a door at its hinge). Everything here is deterministic: no random numbers,
no render engine, so the same script writes the same bytes.

Index of this file:
[SECTION] Palette and materials
[SECTION] The pixel font for signs
[SECTION] Parts and geometry
[SECTION] Occlusion
[SECTION] Export
"""
import math

import bmesh
import bpy
from mathutils import Matrix, Vector
from mathutils.bvhtree import BVHTree

# [SECTION] Palette and materials
# One palette for everything: warm, slightly desaturated paints, dark trims, clear glass.
# name: (base rgba, emissive rgb or None, roughness)
PALETTE = {
    "bus_yellow": ((0.96, 0.70, 0.10, 1), None, 0.45),
    "truck_red": ((0.78, 0.14, 0.12, 1), None, 0.45),
    "truck_blue": ((0.13, 0.32, 0.74, 1), None, 0.45),
    "white": ((0.92, 0.92, 0.89, 1), None, 0.6),
    "grey": ((0.55, 0.56, 0.58, 1), None, 0.6),
    "dark": ((0.12, 0.12, 0.13, 1), None, 0.7),
    "trim": ((0.20, 0.21, 0.23, 1), None, 0.6),
    "chrome": ((0.72, 0.74, 0.77, 1), None, 0.3),
    "glass": ((0.16, 0.24, 0.32, 1), None, 0.1),
    "tyre": ((0.07, 0.07, 0.08, 1), None, 0.9),
    "hub": ((0.66, 0.67, 0.70, 1), None, 0.4),
    "lamp_off": ((0.85, 0.85, 0.78, 1), None, 0.2),
    "tail_off": ((0.45, 0.06, 0.05, 1), None, 0.3),
    "amber_off": ((0.60, 0.36, 0.05, 1), None, 0.3),
    "head_lit": ((1.0, 0.97, 0.85, 1), (1.0, 0.95, 0.8), 0.2),
    "tail_lit": ((0.95, 0.1, 0.08, 1), (1.0, 0.08, 0.05), 0.3),
    "amber_lit": ((1.0, 0.6, 0.1, 1), (1.0, 0.55, 0.05), 0.3),
    "display": ((0.05, 0.05, 0.05, 1), (1.0, 0.6, 0.1), 0.5),
    "red": ((0.86, 0.12, 0.10, 1), None, 0.5),
    "red_lit": ((1.0, 0.15, 0.1, 1), (1.0, 0.1, 0.05), 0.3),
    "green_lit": ((0.2, 1.0, 0.3, 1), (0.1, 1.0, 0.2), 0.3),
    "yellow": ((0.95, 0.78, 0.14, 1), None, 0.5),
    "orange": ((1.0, 0.42, 0.05, 1), None, 0.5),
    "wood": ((0.47, 0.32, 0.19, 1), None, 0.8),
    "bark": ((0.36, 0.24, 0.14, 1), None, 0.9),
    "leaf": ((0.24, 0.52, 0.20, 1), None, 0.8),
    "leaf_dark": ((0.14, 0.38, 0.18, 1), None, 0.8),
    "leaf_light": ((0.45, 0.62, 0.22, 1), None, 0.8),
    "concrete": ((0.66, 0.65, 0.62, 1), None, 0.9),
    "paint_white": ((0.93, 0.93, 0.9, 1), None, 0.7),
    "paint_yellow": ((0.95, 0.75, 0.12, 1), None, 0.7),
    "steel_green": ((0.18, 0.36, 0.26, 1), None, 0.5),
    "aluminium": ((0.78, 0.79, 0.8, 1), None, 0.35),
    "shelter_glass": ((0.58, 0.72, 0.78, 1), None, 0.05),
    "paper": ((0.97, 0.97, 0.94, 1), None, 0.8),
    "brick": ((0.66, 0.34, 0.24, 1), None, 0.9),
    "plaster": ((0.86, 0.80, 0.68, 1), None, 0.9),
    "plaster_blue": ((0.60, 0.68, 0.76, 1), None, 0.9),
    "plaster_green": ((0.62, 0.72, 0.60, 1), None, 0.9),
    "roof": ((0.42, 0.22, 0.18, 1), None, 0.8),
    # Lit from within only at night (the renderer's night glow): glass by day.
    "glow_window": ((0.2, 0.26, 0.32, 1), (0.8, 0.8, 0.8), 0.2),
    "glow_lamp": ((0.95, 0.93, 0.85, 1), (1.0, 1.0, 1.0), 0.2),
    "awning_red": ((0.80, 0.20, 0.18, 1), None, 0.8),
    "awning_green": ((0.20, 0.55, 0.35, 1), None, 0.8),
    "skin": ((0.86, 0.66, 0.52, 1), None, 0.8),
    "skin_dark": ((0.52, 0.36, 0.26, 1), None, 0.8),
    "hair": ((0.20, 0.14, 0.10, 1), None, 0.8),
    "shirt_blue": ((0.25, 0.40, 0.70, 1), None, 0.8),
    "shirt_red": ((0.75, 0.25, 0.25, 1), None, 0.8),
    "shirt_green": ((0.30, 0.60, 0.40, 1), None, 0.8),
    "trousers": ((0.20, 0.22, 0.30, 1), None, 0.8),
    "car_red": ((0.70, 0.10, 0.10, 1), None, 0.4),
    "car_blue": ((0.18, 0.34, 0.72, 1), None, 0.4),
    "car_green": ((0.22, 0.50, 0.34, 1), None, 0.4),
    "car_silver": ((0.70, 0.72, 0.74, 1), None, 0.35),
    "taxi_yellow": ((0.98, 0.78, 0.08, 1), None, 0.4),
    "train_blue": ((0.18, 0.28, 0.58, 1), None, 0.45),
    "train_cream": ((0.90, 0.86, 0.74, 1), None, 0.5),
    "floor_garage": ((0.42, 0.43, 0.45, 1), None, 0.8),
    "dash": ((0.16, 0.16, 0.18, 1), None, 0.7),
    "gauge": ((0.93, 0.93, 0.90, 1), None, 0.5),
    "needle": ((0.95, 0.25, 0.1, 1), (0.9, 0.2, 0.05), 0.4),
    "telltale_green": ((0.2, 0.9, 0.3, 1), (0.1, 0.9, 0.2), 0.4),
    "telltale_blue": ((0.2, 0.4, 1.0, 1), (0.1, 0.3, 1.0), 0.4),
    "mirror": ((0.70, 0.78, 0.85, 1), None, 0.05),
}

_materials = {}


def material(name):
    """The palette's material of that name, made once per scene."""
    if name in _materials:
        return _materials[name]
    base, emissive, rough = PALETTE[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.use_backface_culling = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = base
    bsdf.inputs["Roughness"].default_value = rough
    bsdf.inputs["Metallic"].default_value = 0.0
    if emissive:
        bsdf.inputs["Emission"].default_value = (*emissive, 1)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    _materials[name] = m
    return m


def textured_material(name, pixels, width, height):
    """A material whose base colour is an image made here (rgba rows, bottom row first,
    values 0..1), packed into the model file."""
    img = bpy.data.images.new(name, width, height, alpha=False)
    img.pixels = [c for px in pixels for c in px]
    img.filepath_raw = "//" + name + ".png"
    img.file_format = "PNG"
    img.pack()
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.use_backface_culling = True
    nt = m.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    tex = nt.nodes.new("ShaderNodeTexImage")
    tex.image = img
    tex.interpolation = "Closest"
    nt.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    bsdf.inputs["Roughness"].default_value = 0.5
    _materials[name] = m
    return m


# [SECTION] The pixel font for signs
# A 5 x 7 pixel font for the few signs the models carry, rows from the top.
FONT = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    " ": ["00000"] * 7,
}


def sign_pixels(text, width, height, ink, paper):
    """Text in the pixel font, centred on a width x height image; bottom row first, as
    Blender's image pixels are."""
    cols = []
    for ch in text:
        glyph = FONT[ch]
        for x in range(5):
            cols.append([glyph[y][x] == "1" for y in range(7)])
        cols.append([False] * 7)
    x0 = (width - len(cols)) // 2
    y0 = (height - 7) // 2
    px = []
    for y in range(height):
        row_from_top = height - 1 - y - y0
        for x in range(width):
            c = x - x0
            on = 0 <= c < len(cols) and 0 <= row_from_top < 7 and cols[c][row_from_top]
            px.append(ink if on else paper)
    return px


# [SECTION] Parts and geometry
# Game frame to Blender's (z up, -y forward) and back; the glTF exporter turns Blender's
# frame into glTF's y-up one, which is the game's frame read as it stands.
def to_b(v):
    return Vector((v[0], -v[2], v[1]))


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()
    _parts.clear()


class Part:
    """One node of the model: a mesh object with its own frame. Geometry calls take the
    part's own coordinates (game frame)."""

    def __init__(self, name, parent=None, origin=(0, 0, 0)):
        self.name = name
        self.bm = bmesh.new()
        self.mats = []
        self.signs = []
        self.mesh = bpy.data.meshes.new(name)
        self.obj = bpy.data.objects.new(name, self.mesh)
        bpy.context.scene.collection.objects.link(self.obj)
        self.parent = parent
        if parent:
            self.obj.parent = parent.obj
        self.origin = Vector(origin)
        # Location relative to the parent, in Blender's frame.
        self.obj.location = to_b(origin)
        _parts.append(self)

    def world_origin(self):
        return self.origin + (self.parent.world_origin() if self.parent else Vector((0, 0, 0)))

    def _mat(self, name):
        if name not in self.mats:
            self.mats.append(name)
        return self.mats.index(name)

    def _new_faces(self, geom_faces, mat):
        idx = self._mat(mat)
        for f in geom_faces:
            f.material_index = idx
            f.smooth = False

    def box(self, lo, hi, mat, bevel=0.0, segments=1):
        """A box between two corners, its edges bevelled by `bevel` metres."""
        lo, hi = Vector(lo), Vector(hi)
        size = hi - lo
        centre = (lo + hi) / 2
        res = bmesh.ops.create_cube(self.bm, size=1.0)
        verts = res["verts"]
        m = Matrix.Translation(to_b(centre)) @ Matrix.Diagonal((size.x, size.z, size.y, 1))
        bmesh.ops.transform(self.bm, matrix=m, verts=verts)
        faces = list({f for v in verts for f in v.link_faces})
        if bevel > 0:
            edges = list({e for v in verts for e in v.link_edges})
            b = min(bevel, min(size) * 0.45)
            res2 = bmesh.ops.bevel(self.bm, geom=edges, offset=b, segments=segments,
                                   affect="EDGES", profile=0.5, clamp_overlap=True)
            faces = list({f for v in verts if v.is_valid for f in v.link_faces})
            faces += [f for f in res2["faces"]]
            faces = list({f for f in faces if f.is_valid})
        self._new_faces(faces, mat)

    def sign(self, lo, hi, mat):
        """A thin board facing +z whose front face shows the whole of its material's
        texture (u along x, v up)."""
        self.box(lo, hi, mat)
        self.signs.append((Vector(lo), Vector(hi)))

    def cylinder(self, centre, radius, length, axis, mat, segments=12, radius2=None, bevel=0.0):
        """A prism along axis 'x', 'y' or 'z' through `centre`; `radius2` at the +end
        makes a cone or frustum."""
        r2 = radius if radius2 is None else radius2
        res = bmesh.ops.create_cone(self.bm, cap_ends=True, cap_tris=False, segments=segments,
                                    radius1=radius, radius2=max(r2, 1e-4), depth=length)
        verts = res["verts"]
        # create_cone runs along Blender's z (the game's y).
        rot = {"y": Matrix.Identity(4),
               "x": Matrix.Rotation(math.radians(90), 4, "Y"),
               "z": Matrix.Rotation(math.radians(90), 4, "X")}[axis]
        bmesh.ops.transform(self.bm, matrix=Matrix.Translation(to_b(centre)) @ rot, verts=verts)
        faces = list({f for v in verts for f in v.link_faces})
        if bevel > 0:
            caps = [f for f in faces if len(f.verts) > 4]
            edges = list({e for f in caps for e in f.edges})
            res2 = bmesh.ops.bevel(self.bm, geom=edges, offset=bevel, segments=1, affect="EDGES",
                                   clamp_overlap=True)
            faces = list({f for v in verts if v.is_valid for f in v.link_faces}) + list(res2["faces"])
            faces = list({f for f in faces if f.is_valid})
        self._new_faces(faces, mat)

    def poly(self, points, mat):
        """One flat face through the points, in order, facing by the right-hand rule in the
        game frame read as right-handed."""
        vs = [self.bm.verts.new(to_b(p)) for p in points]
        f = self.bm.faces.new(vs)
        self._new_faces([f], mat)

    def quad_facing(self, points, outward, mat):
        """A flat face through the points, turned to face `outward` (game frame)."""
        a, b, c = (Vector(p) for p in points[:3])
        n = (b - a).cross(c - a)
        pts = list(points) if n.dot(Vector(outward)) >= 0 else list(reversed(points))
        self.poly(pts, mat)

    def ring(self, centre, r_out, r_in, depth, mat, segments=16):
        """A flat ring about the z axis through `centre` (a steering wheel's rim)."""
        c = Vector(centre)
        loops = []
        for r, z in ((r_out, -depth / 2), (r_out, depth / 2), (r_in, depth / 2), (r_in, -depth / 2)):
            loops.append([self.bm.verts.new(to_b(c + Vector((math.cos(a) * r, math.sin(a) * r, z))))
                          for a in (2 * math.pi * i / segments for i in range(segments))])
        faces = []
        for k in range(4):
            a, b = loops[k], loops[(k + 1) % 4]
            for i in range(segments):
                j = (i + 1) % segments
                faces.append(self.bm.faces.new([a[i], a[j], b[j], b[i]]))
        bmesh.ops.recalc_face_normals(self.bm, faces=faces)
        self._new_faces(faces, mat)

    def prism(self, outline, x0, x1, mat):
        """An outline in the (z, y) plane pushed from x0 to x1: a side profile."""
        n = len(outline)
        left = [self.bm.verts.new(to_b((x0, y, z))) for z, y in outline]
        right = [self.bm.verts.new(to_b((x1, y, z))) for z, y in outline]
        faces = [self.bm.faces.new(list(reversed(left))), self.bm.faces.new(right)]
        for i in range(n):
            j = (i + 1) % n
            faces.append(self.bm.faces.new([left[i], left[j], right[j], right[i]]))
        bmesh.ops.recalc_face_normals(self.bm, faces=faces)
        self._new_faces(faces, mat)

    def sphere(self, centre, radius, mat, rings=4, segments=8, scale=(1, 1, 1)):
        res = bmesh.ops.create_uvsphere(self.bm, u_segments=segments, v_segments=rings, radius=radius)
        verts = res["verts"]
        s = to_b(scale)
        m = Matrix.Translation(to_b(centre)) @ Matrix.Diagonal((abs(s.x), abs(s.y), abs(s.z), 1))
        bmesh.ops.transform(self.bm, matrix=m, verts=verts)
        self._new_faces(list({f for v in verts for f in v.link_faces}), mat)

    def finish(self):
        # Triangulated here, one fixed way: left to the exporter, curved quads came out
        # split either way from run to run.
        bmesh.ops.triangulate(self.bm, faces=self.bm.faces[:], quad_method="FIXED", ngon_method="EAR_CLIP")
        uv = self.bm.loops.layers.uv.new("UVMap")
        # Box projection: one metre is one unit, so a tiled texture keeps its size.
        for f in self.bm.faces:
            n = f.normal
            a = (abs(n.x), abs(n.y), abs(n.z))
            for loop in f.loops:
                co = loop.vert.co
                if a[2] >= a[0] and a[2] >= a[1]:
                    loop[uv].uv = (co.x, co.y)
                elif a[0] >= a[1]:
                    loop[uv].uv = (co.y, co.z)
                else:
                    loop[uv].uv = (co.x, co.z)
        # Sign faces: the texture once across the board.
        for lo, hi in self.signs:
            for f in self.bm.faces:
                if f.normal.y > -0.99:  # Blender -y is the game's +z
                    continue
                cs = [lv.vert.co for lv in f.loops]
                if all(lo.x - 1e-4 <= c.x <= hi.x + 1e-4 and lo.y - 1e-4 <= c.z <= hi.y + 1e-4 and
                       abs(-c.y - hi.z) < 1e-4 for c in cs):
                    for lv in f.loops:
                        c = lv.vert.co
                        # u runs right to left in x: seen from the front, the game frame
                        # (left-handed on screen) shows +x on the left.
                        lv[uv].uv = ((hi.x - c.x) / (hi.x - lo.x), (c.z - lo.y) / (hi.y - lo.y))
        self.bm.to_mesh(self.mesh)
        self.bm.free()
        for name in self.mats:
            self.mesh.materials.append(material(name) if name in PALETTE else _materials[name])


_parts = []


def part(name, parent=None, origin=(0, 0, 0)):
    return Part(name, parent, origin)


def mirror_x(fn):
    """Calls fn(side) for the left (-1) and the right (+1) side."""
    for side in (-1, 1):
        fn(side)


def wheel(parent, name, centre, radius=0.55, width=0.36, side=1, twin=False, segments=16, studs=True):
    """A wheel node pivoting at its axle: tyre with a bevelled shoulder, rim, hub and
    studs. `side` -1 on the left: the rim's face looks outward. Small wheels seen from
    afar (traffic) take fewer segments and no studs."""
    w = part(name, parent, centre)
    tw = width * (2.0 if twin else 1.0)
    w.cylinder((0, 0, 0), radius, tw, "x", "tyre", segments=segments, bevel=radius * 0.12)
    face = side * (tw / 2)
    w.cylinder((face * 0.98, 0, 0), radius * 0.62, 0.04, "x", "hub", segments=max(6, segments * 3 // 4))
    w.cylinder((face * 1.02, 0, 0), radius * 0.22, 0.06, "x", "chrome", segments=8 if studs else 6)
    if studs:
        for i in range(6):
            a = i * math.pi / 3
            w.box((face * 1.0 - 0.02, math.sin(a) * radius * 0.4 - 0.025, math.cos(a) * radius * 0.4 - 0.025),
                  (face * 1.0 + 0.02, math.sin(a) * radius * 0.4 + 0.025, math.cos(a) * radius * 0.4 + 0.025), "dark")
    return w


# [SECTION] Occlusion
# Fixed directions over the upper hemisphere of a normal: a golden-angle spiral, so each
# corner samples the same set and the bake repeats exactly.
def _hemisphere(n_dirs):
    dirs = []
    for i in range(n_dirs):
        z = 1.0 - (i + 0.5) / n_dirs
        r = math.sqrt(max(0.0, 1 - z * z))
        a = i * 2.399963
        dirs.append(Vector((math.cos(a) * r, math.sin(a) * r, z)))
    return dirs


def bake_occlusion(reach=1.2, n_dirs=24, floor=True, strength=0.85):
    """Darkens each vertex by the share of short rays from its faces that hit the model
    (and the ground under it when `floor`), into a colour attribute the exporter writes
    as COLOR_0."""
    for p in _parts:
        p.finish()
    bpy.context.view_layer.update()
    deps = bpy.context.evaluated_depsgraph_get()
    verts, polys = [], []
    for p in _parts:
        mw = p.obj.matrix_world
        base = len(verts)
        verts += [mw @ v.co for v in p.mesh.vertices]
        polys += [[base + i for i in poly.vertices] for poly in p.mesh.polygons]
    if floor:
        base = len(verts)
        s = 200.0
        verts += [Vector((-s, -s, -0.001)), Vector((s, -s, -0.001)), Vector((s, s, -0.001)), Vector((-s, s, -0.001))]
        polys.append([base, base + 1, base + 2, base + 3])
    tree = BVHTree.FromPolygons(verts, polys, all_triangles=False, epsilon=0.0)
    dirs = _hemisphere(n_dirs)
    for p in _parts:
        mesh = p.mesh
        mw = p.obj.matrix_world
        nm = mw.to_3x3().normalized()
        # Per vertex: Blender 3.4's exporter reads a corner attribute by vertex index, so
        # the corners of a vertex are averaged here and written once.
        attr = mesh.color_attributes.new("Col", "BYTE_COLOR", "POINT")
        total = [0.0] * len(mesh.vertices)
        count = [0] * len(mesh.vertices)
        for poly in mesh.polygons:
            n = (nm @ poly.normal).normalized()
            # A frame around the normal.
            t = Vector((1, 0, 0)) if abs(n.x) < 0.9 else Vector((0, 1, 0))
            t = (t - n * t.dot(n)).normalized()
            b = n.cross(t)
            centre = mw @ poly.center
            for vi in poly.vertices:
                # Pulled a little toward the face centre and off the face so the corner's
                # own neighbours do not count.
                corner = mw @ mesh.vertices[vi].co
                origin = corner + (centre - corner) * 0.08 + n * 0.01
                hits = 0.0
                for d in dirs:
                    w = t * d.x + b * d.y + n * d.z
                    loc, _, _, dist = tree.ray_cast(origin, w, reach)
                    if loc is not None:
                        hits += 1.0 - dist / reach
                total[vi] += 1.0 - strength * hits / n_dirs
                count[vi] += 1
        for i in range(len(mesh.vertices)):
            ao = total[i] / count[i] if count[i] else 1.0
            attr.data[i].color = (ao, ao, ao, 1.0)
        mesh.color_attributes.active_color = attr
    del deps


# [SECTION] Export
def export(path):
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=False,
        export_colors=True,
        export_normals=True,
        export_texcoords=True,
        export_materials="EXPORT",
        export_cameras=False,
        export_lights=False,
        export_extras=False,
        export_animations=False,
        export_skins=False,
        export_morph=False,
        use_selection=False,
    )
    _canonical_triangle_order(path)


def _canonical_triangle_order(path):
    """Sorts each primitive's triangles into one order, in place. Blender 3.4's exporter
    writes the same vertices and triangles every run, but lists some meshes' triangles in
    an order that changes from run to run; sorted, the file is the same bytes each time.
    A triangle keeps its winding: it is only rotated to start at its lowest index."""
    import json
    import struct
    with open(path, "rb") as f:
        data = bytearray(f.read())
    json_len = struct.unpack_from("<I", data, 12)[0]
    doc = json.loads(data[20:20 + json_len])
    bin_start = 20 + json_len + 8
    fmt = {5121: "B", 5123: "H", 5125: "I"}
    for mesh in doc.get("meshes", []):
        for prim in mesh["primitives"]:
            if "indices" not in prim:
                continue
            acc = doc["accessors"][prim["indices"]]
            view = doc["bufferViews"][acc["bufferView"]]
            code = fmt[acc["componentType"]]
            size = struct.calcsize(code)
            at = bin_start + view.get("byteOffset", 0) + acc.get("byteOffset", 0)
            count = acc["count"]
            idx = list(struct.unpack_from("<%d%s" % (count, code), data, at))
            tris = []
            for t in range(0, count, 3):
                a, b, c = idx[t:t + 3]
                m = min(a, b, c)
                tris.append((a, b, c) if a == m else (b, c, a) if b == m else (c, a, b))
            tris.sort()
            struct.pack_into("<%d%s" % (count, code), data, at, *[i for tri in tris for i in tri])
    with open(path, "wb") as f:
        f.write(data)
