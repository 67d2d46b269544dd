// Model nodes to draw groups, and node placement.
#include "app/desktop/model_meshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace desktop {
namespace {

// A lit window drawn as the one bright pane of the model reads, close by, as a slab of
// colour. Each flat four-cornered pane of a glow_window material becomes a window of
// three lights instead, a transom over two casements, with the wall showing between them
// as the frame; each window is a little brighter or dimmer than its neighbours and its
// lights fade a little toward the sill, away from the lamp inside. Panes of any other
// shape are kept as they are.
void add_windows(const engine::model_primitive& p, const glm::vec4& base, float glow, mesh_data& out) {
    const auto tris = p.indices.size() / 3;
    // Triangles that share a corner belong to the same pane.
    std::vector<std::size_t> parent(tris);
    for (std::size_t i = 0; i < tris; ++i) parent[i] = i;
    auto root = [&](std::size_t i) {
        while (parent[i] != i) i = parent[i] = parent[parent[i]];
        return i;
    };
    std::map<std::tuple<long, long, long>, std::size_t> corner_of;
    for (std::size_t t = 0; t < tris; ++t)
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 v = p.vertices[p.indices[t * 3 + std::size_t(k)]].position * 1000.0f;
            const auto key = std::make_tuple(std::lround(v.x), std::lround(v.y), std::lround(v.z));
            auto [it, fresh] = corner_of.emplace(key, t);
            if (!fresh) parent[root(t)] = root(it->second);
        }
    std::map<std::size_t, std::vector<std::size_t>> panes;
    for (std::size_t t = 0; t < tris; ++t) panes[root(t)].push_back(t);
    for (const auto& [r, members] : panes) {
        auto corner = [&](std::size_t t, int k) -> const engine::model_vertex& {
            return p.vertices[p.indices[t * 3 + std::size_t(k)]];
        };
        const glm::vec3 a = corner(members[0], 0).position, b = corner(members[0], 1).position,
                        c = corner(members[0], 2).position;
        const glm::vec3 facing = glm::cross(b - a, c - a);
        glm::vec3 centre(0.0f), rgb(0.0f);
        std::vector<glm::vec3> corners;
        for (std::size_t t : members)
            for (int k = 0; k < 3; ++k) {
                const glm::vec3 v = corner(t, k).position;
                if (std::none_of(corners.begin(), corners.end(),
                                 [&](glm::vec3 q) { return glm::length(q - v) < 1e-3f; }))
                    corners.push_back(v);
                rgb += glm::vec3(corner(t, k).color * base);
            }
        const glm::vec3 n = glm::length(facing) > 1e-9f ? glm::normalize(facing) : glm::vec3(0.0f);
        glm::vec3 up = glm::vec3(0, 1, 0) - n * n.y;
        const bool pane = members.size() == 2 && corners.size() == 4 && glm::length(up) > 0.3f;
        if (!pane) {
            const auto at = static_cast<std::uint32_t>(out.vertices.size());
            for (std::size_t t : members)
                for (int k = 0; k < 3; ++k) {
                    const auto& v = corner(t, k);
                    out.vertices.push_back({v.position, v.normal, glm::vec4(glm::vec3(v.color * base), -glow), v.uv});
                }
            for (std::uint32_t i = 0; i < std::uint32_t(members.size() * 3); ++i) out.indices.push_back(at + i);
            continue;
        }
        up = glm::normalize(up);
        const glm::vec3 across = glm::cross(up, n);
        for (glm::vec3 q : corners) centre += q * 0.25f;
        rgb /= float(members.size() * 3);
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (glm::vec3 q : corners) {
            const glm::vec2 at(glm::dot(q - centre, across), glm::dot(q - centre, up));
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
        const glm::vec2 size = glm::max(hi - lo, glm::vec2(0.01f));
        // The frame a hand wide, the mullion and transom bar a little narrower.
        const glm::vec2 frame = glm::min(glm::vec2(0.07f) / size, glm::vec2(0.2f));
        const glm::vec2 bar = glm::min(glm::vec2(0.05f) / size, glm::vec2(0.1f));
        const float transom = 0.72f;
        // The same window the same every run and every frame: brightness from where it is.
        const auto cell =
            std::lround(centre.x * 7.0f) * 31 + std::lround(centre.y * 5.0f) * 17 + std::lround(centre.z * 3.0f) * 13;
        const float shades[] = {1.0f, 0.78f, 0.9f, 0.62f, 0.95f};
        const float bright = glow * shades[std::size_t((cell % 5 + 5) % 5)];
        const glm::vec3 normal = corner(members[0], 0).normal;
        auto light = [&](float u0, float u1, float v0, float v1) {
            auto at = [&](float u, float v) {
                return centre + across * (lo.x + u * size.x) + up * (lo.y + v * size.y);
            };
            glm::vec3 q[4] = {at(u0, v0), at(u1, v0), at(u1, v1), at(u0, v1)};
            if (glm::dot(glm::cross(q[1] - q[0], q[2] - q[0]), facing) < 0.0f) std::swap(q[1], q[3]);
            const auto base_index = static_cast<std::uint32_t>(out.vertices.size());
            for (const glm::vec3& v : q) {
                const float height = glm::dot(v - centre, up) / size.y + 0.5f;
                out.vertices.push_back(
                    {v, normal, glm::vec4(rgb, -bright * (0.72f + 0.28f * height)), glm::vec2(0.0f)});
            }
            out.indices.insert(out.indices.end(), {base_index, base_index + 1, base_index + 2, base_index,
                                                   base_index + 2, base_index + 3});
        };
        light(frame.x, 1.0f - frame.x, transom + bar.y, 1.0f - frame.y);
        light(frame.x, 0.5f - bar.x, frame.y, transom - bar.y);
        light(0.5f + bar.x, 1.0f - frame.x, frame.y, transom - bar.y);
    }
}

}  // namespace

std::vector<model_piece> model_pieces(const engine::model& m) {
    std::vector<model_piece> out;
    for (std::size_t ni = 0; ni < m.nodes.size(); ++ni) {
        // One group per way of drawing: plain parts together, each glow and texture apart.
        std::map<std::tuple<int, float, float, float, float, float, float, float>, std::size_t> groups;
        for (const auto& p : m.nodes[ni].primitives) {
            engine::model_material mat =
                p.material >= 0 ? m.materials[std::size_t(p.material)] : engine::model_material{};
            const bool textured = mat.image >= 0;
            // A material named glow_... is lit from within only when it is dark (windows,
            // street lamps): by day its base colour, by night its emissive colour's
            // strength, which the renderer brings in as the light fails.
            const bool night_glow = mat.name.rfind("glow_", 0) == 0 && !textured;
            const float glow = night_glow ? std::max({mat.emissive.r, mat.emissive.g, mat.emissive.b, 0.05f}) : 0.0f;
            if (night_glow) mat.emissive = glm::vec3(0.0f);
            const glm::vec4 tint = textured ? mat.base_color : glm::vec4(1.0f);
            const auto key = std::make_tuple(mat.image, mat.emissive.r, mat.emissive.g, mat.emissive.b, tint.r, tint.g,
                                             tint.b, tint.a);
            auto it = groups.find(key);
            if (it == groups.end()) {
                it = groups.emplace(key, out.size()).first;
                model_piece piece;
                piece.node = int(ni);
                piece.emissive = mat.emissive;
                piece.image = mat.image;
                piece.color = tint;
                out.push_back(std::move(piece));
            }
            model_piece& piece = out[it->second];
            if (night_glow && mat.name.rfind("glow_window", 0) == 0) {
                add_windows(p, mat.base_color, glow, piece.mesh);
                continue;
            }
            auto& verts = piece.mesh.vertices;
            const auto base = static_cast<std::uint32_t>(verts.size());
            for (const auto& v : p.vertices) {
                // A textured piece takes its colour from the texture times the draw's
                // colour (alpha 1: all "painted"); a plain one carries it per vertex.
                const glm::vec4 c = textured ? glm::vec4(glm::vec3(v.color), 1.0f)
                                             : glm::vec4(glm::vec3(v.color * mat.base_color), -glow);
                verts.push_back({v.position, v.normal, c, v.uv});
            }
            for (auto i : p.indices) piece.mesh.indices.push_back(base + i);
        }
    }
    for (auto& piece : out) {
        auto& mesh = piece.mesh;
        mesh.min = glm::vec3(1e30f);
        mesh.max = glm::vec3(-1e30f);
        for (auto& v : mesh.vertices) {
            mesh.min = glm::min(mesh.min, v.position);
            mesh.max = glm::max(mesh.max, v.position);
        }
        if (mesh.vertices.empty()) mesh.min = mesh.max = glm::vec3(0.0f);
    }
    return out;
}

std::vector<node_pose> node_poses(const engine::model& m, int node, const std::vector<int>& skipped) {
    std::vector<node_pose> out;
    std::vector<std::pair<int, glm::mat4>> todo;
    if (node >= 0)
        todo.emplace_back(node, glm::mat4(1.0f));
    else
        for (int r : m.roots) todo.emplace_back(r, m.nodes[std::size_t(r)].local());
    while (!todo.empty()) {
        auto [n, t] = todo.back();
        todo.pop_back();
        if (n != node && std::find(skipped.begin(), skipped.end(), n) != skipped.end()) continue;
        out.push_back({n, t});
        for (int c : m.nodes[std::size_t(n)].children) todo.emplace_back(c, t * m.nodes[std::size_t(c)].local());
    }
    return out;
}

}  // namespace desktop
