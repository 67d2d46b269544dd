// The shape builders. Proportions are fractions of the size box so that a scene's bus of
// 2.5 x 3.2 x 12 and a toy bus of 1 x 1 x 1 read as the same bus.
#include "app/desktop/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace desktop {
namespace {

constexpr float pi = 3.14159265358979f;

const glm::vec4 body{1, 1, 1, 1};
const glm::vec4 glass{0.16f, 0.22f, 0.3f, 0};
// Glass by day; a window with the room's light on by night.
const glm::vec4 lit_window{0.16f, 0.22f, 0.3f, -0.8f};
const glm::vec4 tyre{0.08f, 0.08f, 0.09f, 0};
const glm::vec4 hub{0.6f, 0.6f, 0.62f, 0};
const glm::vec4 white{0.95f, 0.95f, 0.92f, 0};
const glm::vec4 red{0.85f, 0.12f, 0.1f, 0};
const glm::vec4 asphalt{0.22f, 0.22f, 0.24f, 0};
const glm::vec4 yellow{0.95f, 0.8f, 0.15f, 0};
const glm::vec4 lamp{1.0f, 0.95f, 0.7f, -1};  // glows by night
const glm::vec4 bark{0.4f, 0.26f, 0.13f, 0};
const glm::vec4 leaves{0.22f, 0.55f, 0.2f, 0.5f};  // half the object's colour: trees vary by scene
const glm::vec4 steel{0.5f, 0.5f, 0.52f, 0};
const glm::vec4 wood{0.45f, 0.32f, 0.2f, 0};
const glm::vec4 roof{0.55f, 0.2f, 0.16f, 0};
const glm::vec4 orange{1.0f, 0.45f, 0.05f, 0};

class builder {
public:
    mesh_data out;

    void quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec4 col) {
        const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        out.vertices.push_back({a, n, col, {0, 0}});
        out.vertices.push_back({b, n, col, {1, 0}});
        out.vertices.push_back({c, n, col, {1, 1}});
        out.vertices.push_back({d, n, col, {0, 1}});
        out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }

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
        quad({x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}, col);
    }

    // A prism between two rings along `axis` (0 x, 1 y, 2 z), with caps.
    void cylinder(glm::vec3 centre, float r0, float r1, float length, int axis, int segments, glm::vec4 col, bool caps = true) {
        auto at = [&](float ang, float r, float t) {
            glm::vec3 v{0.0f};
            const float c = std::cos(ang) * r, s = std::sin(ang) * r;
            if (axis == 0) v = {t, c, s};
            else if (axis == 1) v = {c, t, s};
            else v = {c, s, t};
            return centre + v;
        };
        const float h = length * 0.5f;
        for (int i = 0; i < segments; ++i) {
            const float a0 = 2 * pi * i / segments, a1 = 2 * pi * (i + 1) / segments;
            const glm::vec3 p0 = at(a0, r0, -h), p1 = at(a1, r0, -h), p2 = at(a1, r1, h), p3 = at(a0, r1, h);
            side(p0, p1, p2, p3, col);
            if (caps) {
                const glm::vec3 cb = at(0, 0, -h), ct = at(0, 0, h);
                tri(cb, p1, p0, col);
                if (r1 > 0) tri(ct, p3, p2, col);
            }
        }
    }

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

    void wheel(glm::vec3 centre, float radius, float width) {
        cylinder(centre, radius, radius, width * 0.94f, 0, 10, tyre);
        cylinder(centre, radius * 0.5f, radius * 0.5f, width, 0, 8, hub);
    }

    // A triangle turned to face away from `centre`.
    void tri_out(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 col, glm::vec3 centre) {
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - centre) < 0) std::swap(b, c);
        tri(a, b, c, col);
    }

private:
    void tri(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec4 col) {
        glm::vec3 n = glm::cross(b - a, c - a);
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

void vehicle_wheels(builder& b, glm::vec3 h, float radius, std::initializer_list<float> axle_z) {
    const float w = std::min(h.x * 0.35f, radius * 0.9f);
    for (float z : axle_z)
        for (float side : {-1.0f, 1.0f}) b.wheel({side * (h.x - w * 0.5f), -h.y + radius, z}, radius, w);
}

void bus(builder& b, glm::vec3 h) {
    const float r = std::min(h.y * 0.28f, h.z * 0.12f);
    const float floor = -h.y + r * 0.9f;
    b.box({-h.x, floor, -h.z}, {h.x, h.y * 0.15f, h.z}, body);
    b.box({-h.x * 1.001f, h.y * 0.15f, -h.z * 0.94f}, {h.x * 1.001f, h.y * 0.75f, h.z * 0.9f}, glass);
    b.box({-h.x, h.y * 0.15f, h.z * 0.9f}, {h.x, h.y * 0.75f, h.z}, body);
    b.box({-h.x * 0.9f, h.y * 0.2f, h.z * 0.999f}, {h.x * 0.9f, h.y * 0.72f, h.z * 1.005f}, glass);
    b.box({-h.x, h.y * 0.15f, -h.z}, {h.x, h.y * 0.75f, -h.z * 0.94f}, body);
    b.box({-h.x, h.y * 0.75f, -h.z}, {h.x, h.y, h.z}, body);
    b.box({-h.x * 0.98f, h.y * 0.02f, -h.z * 0.5f}, {h.x * 0.98f, h.y * 0.1f, h.z * 0.5f}, {0.95f, 0.95f, 0.95f, 0.2f});
    for (float side : {-0.7f, 0.7f}) {
        b.box({side * h.x - h.x * 0.12f, floor + r * 0.4f, h.z}, {side * h.x + h.x * 0.12f, floor + r * 0.8f, h.z * 1.01f}, lamp);
        b.box({side * h.x - h.x * 0.1f, floor + r * 0.4f, -h.z * 1.01f}, {side * h.x + h.x * 0.1f, floor + r * 0.8f, -h.z}, red);
    }
    b.box({-h.x * 0.85f, h.y * 0.3f, -h.z * 1.005f}, {h.x * 0.85f, h.y * 0.7f, -h.z * 0.999f}, glass);
    b.box({-h.x * 1.001f, floor, -h.z * 1.001f}, {h.x * 1.001f, floor + r * 0.25f, h.z * 1.001f}, {0.15f, 0.15f, 0.16f, 0});
    vehicle_wheels(b, h, r, {h.z * 0.62f, -h.z * 0.55f});
}

void truck(builder& b, glm::vec3 h) {
    const float r = std::min(h.y * 0.2f, h.z * 0.1f);
    const float floor = -h.y + r * 1.2f;
    const float cab_back = h.z * 0.55f;
    b.box({-h.x, floor, cab_back}, {h.x, h.y * 0.55f, h.z}, body);
    b.box({-h.x * 0.92f, h.y * 0.05f, h.z * 0.999f}, {h.x * 0.92f, h.y * 0.45f, h.z * 1.005f}, glass);
    b.box({-h.x * 1.002f, h.y * 0.05f, h.z * 0.7f}, {h.x * 1.002f, h.y * 0.45f, h.z * 0.92f}, glass);
    b.box({-h.x * 0.95f, floor, -h.z}, {h.x * 0.95f, h.y, cab_back - h.z * 0.04f}, {0.85f, 0.85f, 0.85f, 0.35f});
    b.box({-h.x * 0.9f, floor - r * 0.3f, -h.z}, {h.x * 0.9f, floor, h.z * 0.95f}, steel);
    for (float side : {-0.7f, 0.7f}) b.box({side * h.x - h.x * 0.12f, floor + r * 0.3f, h.z}, {side * h.x + h.x * 0.12f, floor + r * 0.6f, h.z * 1.01f}, lamp);
    vehicle_wheels(b, h, r, {h.z * 0.75f, -h.z * 0.45f, -h.z * 0.75f});
}

void car(builder& b, glm::vec3 h) {
    const float r = std::min(h.y * 0.3f, h.z * 0.17f);
    b.box({-h.x, -h.y + r * 0.7f, -h.z}, {h.x, h.y * 0.1f, h.z}, body);
    b.box({-h.x * 0.85f, h.y * 0.1f, -h.z * 0.55f}, {h.x * 0.85f, h.y, h.z * 0.3f}, glass);
    b.box({-h.x * 0.86f, h.y * 0.9f, -h.z * 0.5f}, {h.x * 0.86f, h.y, h.z * 0.25f}, body);
    for (float side : {-0.65f, 0.65f}) b.box({side * h.x - h.x * 0.15f, -h.y * 0.2f, h.z}, {side * h.x + h.x * 0.15f, 0, h.z * 1.01f}, lamp);
    vehicle_wheels(b, h, r, {h.z * 0.62f, -h.z * 0.62f});
}

void train(builder& b, glm::vec3 h) {
    const float r = std::min(h.y * 0.15f, h.z * 0.05f);
    b.box({-h.x, -h.y + r * 1.6f, -h.z}, {h.x, h.y * 0.8f, h.z * 0.85f}, body);
    b.box({-h.x * 0.95f, h.y * 0.8f, -h.z}, {h.x * 0.95f, h.y, h.z * 0.85f}, {0.6f, 0.6f, 0.6f, 0.3f});
    b.box({-h.x, -h.y + r * 1.6f, h.z * 0.85f}, {h.x, h.y * 0.3f, h.z}, body);
    b.box({-h.x * 1.002f, h.y * 0.2f, -h.z * 0.9f}, {h.x * 1.002f, h.y * 0.55f, h.z * 0.8f}, glass);
    b.box({-h.x * 0.8f, h.y * 0.35f, h.z * 0.849f}, {h.x * 0.8f, h.y * 0.7f, h.z * 0.855f}, glass);
    b.box({-h.x * 1.003f, -h.y * 0.25f, -h.z}, {h.x * 1.003f, -h.y * 0.1f, h.z}, yellow);
    b.box({-h.x * 0.3f, -h.y * 0.1f, h.z}, {h.x * 0.3f, h.y * 0.1f, h.z * 1.005f}, lamp);
    std::initializer_list<float> axles = {h.z * 0.8f, h.z * 0.55f, -h.z * 0.55f, -h.z * 0.8f};
    for (float z : axles)
        for (float side : {-1.0f, 1.0f}) b.wheel({side * h.x * 0.7f, -h.y + r, z}, r, h.x * 0.15f);
}

void tree(builder& b, glm::vec3 h) {
    const float trunk_h = h.y * 0.35f;
    b.cylinder({0, -h.y + trunk_h * 0.5f, 0}, h.x * 0.12f, h.x * 0.1f, trunk_h, 1, 6, bark);
    b.cylinder({0, -h.y + trunk_h + h.y * 0.3f, 0}, h.x, h.x * 0.55f, h.y * 0.6f, 1, 7, leaves);
    b.cylinder({0, h.y * 0.55f, 0}, h.x * 0.7f, 0, h.y * 0.9f, 1, 7, leaves);
}

void building(builder& b, glm::vec3 h) {
    b.box(-h, h, body);
    // Window rows on the four walls, one about every 3 units of height.
    const int floors = std::max(1, int(std::round(h.y * 2 / 3.0f)));
    const float fh = h.y * 2 / floors;
    auto wall_windows = [&](float width, auto&& place) {
        const int cols = std::max(1, int(std::round(width / 3.0f)));
        const float cw = width / cols;
        for (int f = 0; f < floors; ++f)
            for (int c = 0; c < cols; ++c) {
                const float y0 = -h.y + f * fh + fh * 0.35f, y1 = -h.y + f * fh + fh * 0.8f;
                const float u0 = -width / 2 + c * cw + cw * 0.25f, u1 = -width / 2 + c * cw + cw * 0.75f;
                if (f == 0 && c == cols / 2) place(u0, u1, -h.y, y1, true);
                else place(u0, u1, y0, y1, false);
            }
    };
    const float e = 0.02f;
    const glm::vec4 door{0.3f, 0.2f, 0.15f, 0};
    // By night about a third of the windows are lit, in a scatter that is the same for
    // every building of a size.
    unsigned seed = 7;
    auto pane = [&]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % 3 == 0 ? lit_window : glass;
    };
    wall_windows(h.x * 2, [&](float u0, float u1, float y0, float y1, bool d) {
        b.quad({u0, y0, h.z + e}, {u1, y0, h.z + e}, {u1, y1, h.z + e}, {u0, y1, h.z + e}, d ? door : pane());
        b.quad({u1, y0, -h.z - e}, {u0, y0, -h.z - e}, {u0, y1, -h.z - e}, {u1, y1, -h.z - e}, pane());
    });
    wall_windows(h.z * 2, [&](float u0, float u1, float y0, float y1, bool) {
        b.quad({h.x + e, y0, u1}, {h.x + e, y0, u0}, {h.x + e, y1, u0}, {h.x + e, y1, u1}, pane());
        b.quad({-h.x - e, y0, u0}, {-h.x - e, y0, u1}, {-h.x - e, y1, u1}, {-h.x - e, y1, u0}, pane());
    });
}

// A street lamp: a pole at the box's -x end, an arm across to +x and the lamp head under
// its end, whose glass glows by night.
void street_lamp(builder& b, glm::vec3 h) {
    const float pole = std::min({h.z, h.y * 0.1f, 0.12f});
    const float x0 = -h.x + pole;
    b.cylinder({x0, 0, 0}, pole, pole * 0.7f, h.y * 2, 1, 6, steel);
    const float top = h.y - pole;
    b.box({x0, top - pole * 0.6f, -pole * 0.5f}, {h.x - pole, top, pole * 0.5f}, steel);
    b.box({h.x - h.x * 0.5f, top - pole * 2.2f, -h.z}, {h.x, top - pole * 0.4f, h.z}, steel);
    b.box({h.x - h.x * 0.46f, top - pole * 2.4f, -h.z * 0.85f}, {h.x - h.x * 0.04f, top - pole * 2.2f, h.z * 0.85f}, lamp);
}

void road(builder& b, glm::vec3 h) {
    b.box({-h.x, -h.y, -h.z}, {h.x, h.y, h.z}, {asphalt.r, asphalt.g, asphalt.b, 0.15f});
    const float y = h.y + 0.01f;
    const float line = std::max(0.1f, h.x * 0.02f);
    b.flat(-h.x * 0.94f, -h.z, -h.x * 0.94f + line, h.z, y, white);
    b.flat(h.x * 0.94f - line, -h.z, h.x * 0.94f, h.z, y, white);
    const float dash = 3.0f, gap = 3.0f;
    for (float z = -h.z; z + dash <= h.z; z += dash + gap) b.flat(-line * 0.5f, z, line * 0.5f, z + dash, y, yellow);
}

void kerb(builder& b, glm::vec3 h) {
    const int n = std::max(1, int(std::round(h.z * 2 / 1.5f)));
    const float seg = h.z * 2 / n;
    for (int i = 0; i < n; ++i) b.box({-h.x, -h.y, -h.z + i * seg}, {h.x, h.y, -h.z + (i + 1) * seg}, (i % 2) ? white : glm::vec4{0.8f, 0.1f, 0.1f, 0.5f});
}

void barrier(builder& b, glm::vec3 h) {
    const int n = 6;
    const float seg = h.x * 2 / n;
    for (int i = 0; i < n; ++i) b.box({-h.x + i * seg, -h.y, -h.z}, {-h.x + (i + 1) * seg, h.y, h.z}, (i % 2) ? white : glm::vec4{0.9f, 0.1f, 0.1f, 1});
}

void rail(builder& b, glm::vec3 h) {
    const int sleepers = std::max(2, int(h.z * 2 / 0.8f));
    const float step = h.z * 2 / sleepers;
    for (int i = 0; i < sleepers; ++i) {
        const float z = -h.z + (i + 0.5f) * step;
        b.box({-h.x, -h.y, z - step * 0.2f}, {h.x, -h.y + h.y * 0.8f, z + step * 0.2f}, wood);
    }
    for (float side : {-0.65f, 0.65f}) b.box({side * h.x - h.x * 0.05f, -h.y * 0.2f, -h.z}, {side * h.x + h.x * 0.05f, h.y, h.z}, {0.55f, 0.55f, 0.58f, 0.4f});
}

void booth(builder& b, glm::vec3 h) {
    b.box({-h.x * 0.9f, -h.y, -h.z * 0.9f}, {h.x * 0.9f, h.y * 0.7f, h.z * 0.9f}, body);
    b.box({-h.x * 0.92f, -h.y * 0.1f, -h.z * 0.6f}, {h.x * 0.92f, h.y * 0.5f, h.z * 0.6f}, glass);
    b.box({-h.x, h.y * 0.7f, -h.z}, {h.x, h.y, h.z}, roof);
    b.box({-h.x * 0.9f, -h.y, -h.z * 0.92f}, {h.x * 0.9f, -h.y * 0.7f, h.z * 0.92f}, yellow);
}

void cone_marker(builder& b, glm::vec3 h) {
    b.box({-h.x, -h.y, -h.z}, {h.x, -h.y * 0.9f, h.z}, orange);
    b.cylinder({0, -h.y * 0.9f + h.y * 0.6f, 0}, h.x * 0.75f, h.x * 0.5f, h.y * 1.2f, 1, 10, orange);
    b.cylinder({0, h.y * 0.6f, 0}, h.x * 0.5f, 0.06f * h.x, h.y * 0.8f, 1, 10, white);
}

void bay_lines(builder& b, glm::vec3 h) {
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
        const float reach = (0.75f + 0.25f * float((i * 7) % 5) / 4.0f) * 0.85f;  // sparks stay inside the box
        const glm::vec3 c = glm::vec3(std::cos(a) * r, y, std::sin(a) * r) * h * reach;
        const float k = std::min({h.x, h.y, h.z}) * 0.11f;
        const glm::vec3 px = c + glm::vec3(k, 0, 0), nx = c - glm::vec3(k, 0, 0), py = c + glm::vec3(0, k, 0),
                        ny = c - glm::vec3(0, k, 0), pz = c + glm::vec3(0, 0, k), nz = c - glm::vec3(0, 0, k);
        const glm::vec4 col = tints[i % 4];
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

const std::map<std::string, shape_fn>& table() {
    static const std::map<std::string, shape_fn> t = {
        {"box", [](builder& b, glm::vec3 h) { b.box(-h, h, body); }},
        {"plane", [](builder& b, glm::vec3 h) { b.flat(-h.x, -h.z, h.x, h.z, h.y, body); }},
        {"cylinder", [](builder& b, glm::vec3 h) { b.cylinder({0, 0, 0}, 1, 1, h.y * 2, 1, 14, body); }},
        {"sphere", [](builder& b, glm::vec3 h) { b.sphere({0, 0, 0}, h, 8, 12, body); }},
        {"cone", [](builder& b, glm::vec3 h) { b.cylinder({0, 0, 0}, 1, 0, h.y * 2, 1, 12, body); }},
        {"road", road},
        {"kerb", kerb},
        {"bus", bus},
        {"truck", truck},
        {"car", car},
        {"train", train},
        {"tree", tree},
        {"building", building},
        {"barrier", barrier},
        {"rail", rail},
        {"booth", booth},
        {"cone_marker", cone_marker},
        {"bay_lines", bay_lines},
        {"wheel", [](builder& b, glm::vec3 h) { b.wheel({0, 0, 0}, std::min(h.y, h.z), h.x * 2); }},
        {"fireworks", sparks},
        {"street_lamp", street_lamp},
    };
    return t;
}

}  // namespace

float mesh_data::radius() const { return std::max(glm::length(min), glm::length(max)); }

const std::vector<std::string>& known_shapes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (auto& [k, v] : table()) n.push_back(k);
        return n;
    }();
    return names;
}

mesh_data build_shape(const std::string& shape, glm::vec3 size, bool* known) {
    builder b;
    const glm::vec3 h = glm::max(glm::abs(size), glm::vec3(1e-3f)) * 0.5f;
    auto it = table().find(shape);
    if (known) *known = it != table().end();
    if (it == table().end()) b.box(-h, h, body);
    else {
        // Cylinders, cones and spheres of the unit ring are stretched to the box.
        const bool ring = shape == "cylinder" || shape == "cone";
        it->second(b, h);
        if (ring)
            for (auto& v : b.out.vertices) {
                v.position.x *= h.x;
                v.position.z *= h.z;
                v.normal = glm::normalize(v.normal * glm::vec3(1 / h.x, 1, 1 / h.z));
            }
    }
    mesh_data m = std::move(b.out);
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
        const glm::vec3 ext = glm::max(m.max - m.min, glm::vec3(1e-3f));
        const glm::vec3 t = (v.position - m.min) / ext;
        if (a.y >= a.x && a.y >= a.z) v.uv = {t.x, t.z};
        else if (a.x >= a.z) v.uv = {t.z, t.y};
        else v.uv = {t.x, t.y};
    }
    return m;
}

}  // namespace desktop
