// The shape builders. Proportions are fractions of the size box, so that a road or a
// barrier keeps its look at any size.
#include "app/desktop/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace desktop {
namespace {

// Turns a shape name and a size into a triangle mesh around the origin. build_shape finds the
// shape's function in the table and gives it an empty builder and half the size, so the function
// works between -h and h. The functions append quads, boxes and triangles to the builder's
// buffers. build_shape then takes the buffers over, measures their bounds and derives texture
// coordinates from those bounds, so these steps must come after the last change to a position.
constexpr float pi = 3.14159265358979f;

const glm::vec4 body{1, 1, 1, 1};
const glm::vec4 white{0.95f, 0.95f, 0.92f, 0};
const glm::vec4 asphalt{0.22f, 0.22f, 0.24f, 0};
const glm::vec4 yellow{0.95f, 0.8f, 0.15f, 0};
const glm::vec4 wood{0.45f, 0.32f, 0.2f, 0};

// Collects the vertices and indices of one mesh. Each primitive takes the current vertex count as
// the base of its indices, so primitives can be added in any order. The texture coordinates set
// here are provisional, as build_shape overwrites them.
class builder {
public:
    mesh_data out;

    // The corners go round the edge in order, counter-clockwise seen from the side the face looks
    // to, because the normal is the right-hand cross product of a, b and c. Those three must not
    // lie in one line, or there is no normal to normalise. Vertices are not shared between quads,
    // which keeps edges hard: a box has 24, not 8.
    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 col) {
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back({a, n, col, {0, 0}});
        out.vertices.push_back({b, n, col, {1, 0}});
        out.vertices.push_back({c, n, col, {1, 1}});
        out.vertices.push_back({d, n, col, {0, 1}});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }

    // lo must be below hi on each axis; with one axis swapped the faces would turn inward.
    void box(glm::vec3 lo, glm::vec3 hi, glm::vec4 col) {
        const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                                {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
        quad(p[0], p[3], p[2], p[1], col);  // -z
        quad(p[4], p[5], p[6], p[7], col);  // +z
        quad(p[0], p[4], p[7], p[3], col);  // -x
        quad(p[1], p[2], p[6], p[5], col);  // +x
        quad(p[3], p[7], p[6], p[2], col);  // +y
        quad(p[0], p[1], p[5], p[4], col);  // -y
    }

    // A flat quad facing up at height y.
    void flat(float x0, float z0, float x1, float z1, float y, glm::vec4 col) {
        // Runs along z before x, which makes the normal +y. This needs x0 < x1 and z0 < z1;
        // swapping one pair would turn the quad face down.
        quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, col);
    }

    // A prism between two rings along `axis` (0 x, 1 y, 2 z), with caps.
    void cylinder(glm::vec3 centre, float r0, float r1, float length, int axis, int segments, glm::vec4 col,
                  bool caps = true) {
        // Gives a point at angle ang and distance r from the axis, t along it. A distance of 0
        // gives the middle of a cap.
        auto at = [&](float ang, float r, float t) {
            glm::vec3 v{0.0f};
            const float c = std::cos(ang) * r, s = std::sin(ang) * r;
            if (axis == 0)
                v = {t, c, s};
            else if (axis == 1)
                v = {c, t, s};
            else
                v = {c, s, t};
            return centre + v;
        };
        const float h = length * 0.5f;
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2 * pi * i / segments, a1 = 2 * pi * (i + 1) / segments;
            // p0 and p1 lie on the ring at -h, p2 and p3 on the ring at +h. Each panel has its own
            // vertices, so the shading is faceted.
            const glm::vec3 p0 = at(a0, r0, -h), p1 = at(a1, r0, -h), p2 = at(a1, r1, h), p3 = at(a0, r1, h);
            side(p0, p1, p2, p3, col);
            if (caps) {
                const glm::vec3 cb = at(0, 0, -h), ct = at(0, 0, h);
                tri(cb, p1, p0, col);
                // With r1 at 0, as for the cone, the far ring is a single point and there is no
                // cap to draw.
                if (r1 > 0) tri(ct, p3, p2, col);
            }
        }
    }

    // The last vertex of each ring repeats the place of the first, so the grid closes without
    // wrapping indices. With 8 rings and 12 segments that makes 9 * 13 = 117 vertices and 576
    // indices.
    void sphere(glm::vec3 centre, glm::vec3 radii, int rings, int segments, glm::vec4 col) {
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (int r = 0; r <= rings; ++r) {
            const float v = pi * r / rings;
            for (int s = 0; s <= segments; ++s) {
                const float u = 2 * pi * s / segments;
                const glm::vec3 n{std::sin(v) * std::cos(u), std::cos(v), std::sin(v) * std::sin(u)};
                out.vertices.push_back({centre + n * radii, n, col, {float(s) / segments, float(r) / rings}});
            }
        }
        const auto row = static_cast<std::uint32_t>(segments + 1);
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const std::uint32_t a = base + r * row + s, b = a + row;
                out.indices.insert(out.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
            }
    }

    // A triangle turned to face away from `centre`.
    void tri_out(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 col, glm::vec3 centre) {
        // A negative dot product means that the normal points towards the centre; swapping two
        // corners reverses it.
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0) std::swap(b, c);
        tri(a, b, c, col);
    }

private:
    void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 col) {
        glm::vec3 n = glm::cross(b - a, c - a);
        // Corners that coincide or lie in one line have no normal, so the triangle is dropped
        // instead of being stored with an invalid one.
        if (glm::length(n) < 1e-9f) return;
        n = glm::normalize(n);
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back({a, n, col, {0.5f, 0.5f}});
        out.vertices.push_back({b, n, col, {1, 0}});
        out.vertices.push_back({c, n, col, {0, 1}});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
    }
    // One side panel of a prism: faces away from the axis whichever way the ring runs.
    void side(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 col) {
        const glm::vec3 n = glm::cross(b - a, d - a);
        if (glm::length(n) < 1e-9f) {
            tri(a, b, c, col);
            return;
        }
        quad(a, b, c, d, col);
    }
};

using shape_fn = std::function<void(builder&, glm::vec3 h)>;  // h: half size

// The low preset lights per vertex, lamps too: a road's surface and edge lines are laid
// in cells a few metres long, so a street lamp's pool shows on them.
constexpr float road_cell = 8.0f;

void road(builder& b, glm::vec3 h) {
    const glm::vec4 surface{asphalt.r, asphalt.g, asphalt.b, 0.15f};
    // Rounding up keeps each cell within road_cell: a road 20 long gets 3 cells of about 6.67. A
    // very short road still gets one.
    const int cells = std::max(1, int(std::ceil(h.z * 2 / road_cell)));
    const float step = h.z * 2 / float(cells);
    // The box's sides and bottom; its top in cells, each half of the road's width.
    const glm::vec3 lo = -h, hi = h;
    const glm::vec3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                            {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    b.quad(p[0], p[3], p[2], p[1], surface);
    b.quad(p[4], p[5], p[6], p[7], surface);
    b.quad(p[0], p[4], p[7], p[3], surface);
    b.quad(p[1], p[2], p[6], p[5], surface);
    b.quad(p[0], p[1], p[5], p[4], surface);
    // The markings lie slightly above the surface, since two faces in the same plane would flicker
    // through each other.
    const float y = h.y + 0.01f;
    // The edge lines are 2% of the half width but at least 0.1 wide: a half width of 4 gives 0.1,
    // one of 10 gives 0.2.
    const float line = std::max(0.1f, h.x * 0.02f);
    for (int i = 0; i < cells; ++i) {
        const float z0 = -h.z + step * float(i), z1 = z0 + step;
        b.flat(-h.x, z0, 0.0f, z1, h.y, surface);
        b.flat(0.0f, z0, h.x, z1, h.y, surface);
        b.flat(-h.x * 0.94f, z0, -h.x * 0.94f + line, z1, y, white);
        b.flat(h.x * 0.94f - line, z0, h.x * 0.94f, z1, y, white);
    }
    const float dash = 3.0f, gap = 3.0f;
    // Only whole dashes are laid. On a road 20 long they start at -10, -4 and 2; the next would
    // run from 8 to 11, past the end at 10. A road shorter than 3 has none.
    for (float z = -h.z; z + dash <= h.z; z += dash + gap) b.flat(-line * 0.5f, z, line * 0.5f, z + dash, y, yellow);
}

void kerb(builder& b, glm::vec3 h) {
    // Rounds to the nearest whole number of pieces, then stretches them to fill the length: 10
    // gives 7 pieces of about 1.43. The colours alternate, beginning with red.
    const int n = std::max(1, int(std::round(h.z * 2 / 1.5f)));
    const float seg = h.z * 2 / n;
    for (int i = 0; i < n; ++i)
        b.box({-h.x, -h.y, -h.z + i * seg}, {h.x, h.y, -h.z + (i + 1) * seg},
              (i % 2) ? white : glm::vec4{0.8f, 0.1f, 0.1f, 0.5f});
}

void barrier(builder& b, glm::vec3 h) {
    // The number of stripes is fixed, so they widen with the barrier. Being even, it makes the two
    // ends differ in colour.
    const int n = 6;
    const float seg = h.x * 2 / n;
    for (int i = 0; i < n; ++i)
        b.box({-h.x + i * seg, -h.y, -h.z}, {-h.x + (i + 1) * seg, h.y, h.z},
              (i % 2) ? white : glm::vec4{0.9f, 0.1f, 0.1f, 1});
}

void rail(builder& b, glm::vec3 h) {
    // One sleeper for about every 0.8 of length, rounded down, but at least two: a length of 10
    // gives 12, spaced 0.83 apart.
    const int sleepers = std::max(2, int(h.z * 2 / 0.8f));
    const float step = h.z * 2 / sleepers;
    for (int i = 0; i < sleepers; ++i) {
        const float z = -h.z + (i + 0.5f) * step;
        // The top is at -0.2 of the half height, just where the rails below begin. With a half
        // height of 0.5 the sleepers reach from -0.5 to -0.1 and the rails from -0.1 to 0.5.
        b.box({-h.x, -h.y, z - step * 0.2f}, {h.x, -h.y + h.y * 0.8f, z + step * 0.2f}, wood);
    }
    for (float side : {-0.65f, 0.65f})
        b.box({side * h.x - h.x * 0.05f, -h.y * 0.2f, -h.z}, {side * h.x + h.x * 0.05f, h.y, h.z},
              {0.55f, 0.55f, 0.58f, 0.4f});
}

void bay_lines(builder& b, glm::vec3 h) {
    // The line width follows the shorter side, with a floor of 0.08: half sizes of 2 and 3 give
    // 0.12.
    const float w = std::max(0.08f, std::min(h.x, h.z) * 0.06f);
    const float y = h.y;
    b.flat(-h.x, -h.z, -h.x + w, h.z, y, body);
    b.flat(h.x - w, -h.z, h.x, h.z, y, body);
    b.flat(-h.x, -h.z, h.x, -h.z + w, y, body);
    b.flat(-h.x, h.z - w, h.x, h.z, y, body);
}

// Sparks on a sphere, each a small octahedron; the renderer makes them burst over time.
void sparks(builder& b, glm::vec3 h) {
    const glm::vec4 tints[] = {{1, 0.85f, 0.3f, 0.5f}, {1, 1, 1, 0.6f}, {1, 0.4f, 0.3f, 0.5f}, {0.5f, 0.8f, 1, 0.5f}};
    const int n = 72;
    for (int i = 0; i < n; ++i) {
        // A golden-angle spiral spreads them evenly.
        const float y = 1.0f - 2.0f * (i + 0.5f) / n, r = std::sqrt(1 - y * y), a = 2.39996f * i;
        // i * 7 % 5 steps through 0, 2, 4, 1, 3, which varies the distance without random numbers,
        // so each build is the same. The factor runs from 0.6375 to 0.85.
        const float reach = (0.75f + 0.25f * float((i * 7) % 5) / 4.0f) * 0.85f;  // sparks stay inside the box
        const glm::vec3 c = glm::vec3(std::cos(a) * r, y, std::sin(a) * r) * h * reach;
        // Based on the smallest half size, so the sparks keep their form in a flat box. The
        // farthest reach of 0.85 plus 0.11 is 0.96, still within the box.
        const float k = std::min({h.x, h.y, h.z}) * 0.11f;
        const glm::vec3 px = c + glm::vec3(k, 0, 0), nx = c - glm::vec3(k, 0, 0), py = c + glm::vec3(0, k, 0),
                        ny = c - glm::vec3(0, k, 0), pz = c + glm::vec3(0, 0, k), nz = c - glm::vec3(0, 0, k);
        const glm::vec4 col = tints[i % 4];
        // Four faces above and four below. tri_out settles which way each one looks, so the corner
        // order in these calls is free.
        b.tri_out(py, px, pz, col, c);
        b.tri_out(py, pz, nx, col, c);
        b.tri_out(py, nx, nz, col, c);
        b.tri_out(py, nz, px, col, c);
        b.tri_out(ny, pz, px, col, c);
        b.tri_out(ny, nx, pz, col, c);
        b.tri_out(ny, nz, nx, col, c);
        b.tri_out(ny, px, nz, col, c);
    }
}

// Adding an entry here is enough for a shape to be built by name and to appear in known_shapes.
const std::map<std::string, shape_fn>& table() {
    static const std::map<std::string, shape_fn> t = {
        {"box", [](builder& b, glm::vec3 h) { b.box(-h, h, body); }},
        {"plane", [](builder& b, glm::vec3 h) { b.flat(-h.x, -h.z, h.x, h.z, h.y, body); }},
        {"cylinder",
         [](builder& b, glm::vec3 h) {
             // Built with radius 1 but its full height; build_shape stretches x and z afterwards.
             // The cone is made the same way.
             b.cylinder({0, 0, 0}, 1, 1, h.y * 2, 1, 14, body);
         }},
        {"sphere",
         [](builder& b, glm::vec3 h) {
             // Takes the half sizes as its radii, so unlike the cylinder it needs no stretching
             // later.
             b.sphere({0, 0, 0}, h, 8, 12, body);
         }},
        {"cone",
         [](builder& b, glm::vec3 h) {
             b.cylinder({0, 0, 0}, 1, 0, h.y * 2, 1, 12, body);
         }},
        {"road", road},
        {"kerb", kerb},
        {"barrier", barrier},
        {"rail", rail},
        {"bay_lines", bay_lines},
        {"fireworks", sparks},
    };
    return t;
}

}  // namespace

// Measured from the origin and not from the middle of the bounds, which suits shapes built around
// the origin. A box with half sizes 1, 2 and 2 gives 3.
float mesh_data::radius() const { return std::max(glm::length(min), glm::length(max)); }

// The names come out in alphabetical order, the order of the map, and are gathered once on the
// first call.
const std::vector<std::string>& known_shapes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& [k, v] : table()) n.push_back(k);
        return n;
    }();
    return names;
}

// An unknown name still gives a mesh, a plain box, and sets known to false; known may be null when
// the caller does not care.
mesh_data build_shape(const std::string& shape, glm::vec3 size, bool* known) {
    builder b;
    // Negative sizes count as positive, and a size of 0 becomes 0.001, which keeps the divisions
    // by h further down finite.
    const glm::vec3 h = glm::max(glm::abs(size), glm::vec3(1e-3f)) * 0.5f;
    auto it = table().find(shape);
    if (known) *known = it != table().end();
    if (it == table().end())
        b.box(-h, h, body);
    else {
        // Cylinders, cones and spheres of the unit ring are stretched to the box.
        const bool ring = shape == "cylinder" || shape == "cone";
        it->second(b, h);
        if (ring)
            for (auto& v : b.out.vertices) {
                v.position.x *= h.x;
                v.position.z *= h.z;
                // Normals are scaled by the inverse of the stretch, or they would no longer stand
                // square on the surface. y keeps its factor of 1 because the height was already
                // right.
                v.normal = glm::normalize(v.normal * glm::vec3(1 / h.x, 1, 1 / h.z));
            }
    }
    mesh_data m = std::move(b.out);
    // The bounds start inside out, so the first vertex sets both ends.
    m.min = glm::vec3(1e30f);
    m.max = glm::vec3(-1e30f);
    for (auto& v : m.vertices) {
        m.min = glm::min(m.min, v.position);
        m.max = glm::max(m.max, v.position);
    }
    // Texture coordinates: planar by the dominant normal, one repeat per face so that a
    // material's main texture covers a floor or a wall once.
    for (auto& v : m.vertices) {
        const glm::vec3 a = glm::abs(v.normal);
        // The floor on the extent keeps the division valid for a flat mesh such as the plane,
        // whose height is 0.
        const glm::vec3 ext = glm::max(m.max - m.min, glm::vec3(1e-3f));
        const glm::vec3 t = (v.position - m.min) / ext;
        // The axis the normal leans to most is left out, and on a tie y goes before x and x before
        // z. On a floor 10 wide and 20 long, the vertex at x = 0, z = -10 gets 0.5 and 0.
        if (a.y >= a.x && a.y >= a.z)
            v.uv = {t.x, t.z};
        else if (a.x >= a.z)
            v.uv = {t.z, t.y};
        else
            v.uv = {t.x, t.y};
    }
    return m;
}

}  // namespace desktop
