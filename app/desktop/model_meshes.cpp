// Model nodes to draw groups, and node placement.
#include "app/desktop/model_meshes.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace desktop {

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
