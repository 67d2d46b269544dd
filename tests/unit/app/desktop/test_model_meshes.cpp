// Model nodes as draw groups: a lit window's pane is drawn as a window of three lights
// with the wall between them, while a lamp keeps its shape and the glow by night.
#include <gtest/gtest.h>

#include <algorithm>
#include <glm/glm.hpp>

#include "app/desktop/model_meshes.h"
#include "engine/model.h"

namespace {

// One node: a 2 x 1.6 m pane facing -z at the origin, of the given material.
engine::model pane_of(const std::string& material) {
    engine::model m;
    m.materials.push_back({material, {0.2f, 0.26f, 0.32f, 1.0f}, {0.8f, 0.8f, 0.8f}, -1});
    engine::model_primitive p;
    p.material = 0;
    const glm::vec3 n{0, 0, -1};
    for (glm::vec2 c : {glm::vec2(-1.0f, 0.0f), glm::vec2(1.0f, 0.0f), glm::vec2(1.0f, 1.6f), glm::vec2(-1.0f, 1.6f)})
        p.vertices.push_back({{c.x, c.y, 0.0f}, n, {0.0f, 0.0f}, {1, 1, 1, 1}});
    p.indices = {0, 1, 2, 0, 2, 3};
    engine::model_node node;
    node.name = "wall";
    node.primitives.push_back(p);
    m.nodes.push_back(node);
    m.roots = {0};
    return m;
}

float area(const desktop::mesh_data& mesh) {
    float sum = 0.0f;
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.vertices[mesh.indices[i]].position, b = mesh.vertices[mesh.indices[i + 1]].position,
                        c = mesh.vertices[mesh.indices[i + 2]].position;
        sum += glm::length(glm::cross(b - a, c - a)) * 0.5f;
    }
    return sum;
}

TEST(model_meshes, a_lit_window_becomes_three_lights_with_the_wall_between_them) {
    const auto pieces = desktop::model_pieces(pane_of("glow_window"));
    ASSERT_EQ(pieces.size(), 1u);
    const desktop::mesh_data& mesh = pieces[0].mesh;
    EXPECT_EQ(mesh.indices.size(), 18u);
    // The frame and bars leave a little of the pane's 3.2 square metres to the wall.
    EXPECT_LT(area(mesh), 3.2f * 0.95f);
    EXPECT_GT(area(mesh), 3.2f * 0.75f);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const desktop::mesh_vertex& v = mesh.vertices[i];
        EXPECT_LT(v.color.a, 0.0f) << "every light glows by night";
        EXPECT_GT(glm::dot(v.normal, glm::vec3(0, 0, -1)), 0.99f);
    }
    for (std::size_t i = 0; i < mesh.indices.size(); i += 6) {
        float lo = 1e9f, hi = -1e9f;
        for (std::size_t k = 0; k < 6; ++k) {
            lo = std::min(lo, mesh.vertices[mesh.indices[i + k]].position.x);
            hi = std::max(hi, mesh.vertices[mesh.indices[i + k]].position.x);
        }
        // Nothing covers the middle of the pane between the two casements: only the
        // transom above them spans it.
        const bool across_the_middle = lo < -0.02f && hi > 0.02f;
        const float top = mesh.vertices[mesh.indices[i]].position.y;
        if (across_the_middle) {
            EXPECT_GT(std::max(top, mesh.vertices[mesh.indices[i + 2]].position.y), 1.2f);
        }
        // Each light faces the way the pane did.
        const glm::vec3 a = mesh.vertices[mesh.indices[i]].position, b = mesh.vertices[mesh.indices[i + 1]].position,
                        c = mesh.vertices[mesh.indices[i + 2]].position;
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), glm::cross(glm::vec3(2, 0, 0), glm::vec3(2, 1.6f, 0))), 0.0f);
    }
}

TEST(model_meshes, a_lamp_keeps_its_shape_and_its_glow) {
    const auto pieces = desktop::model_pieces(pane_of("glow_lamp"));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].mesh.indices.size(), 6u);
    EXPECT_NEAR(area(pieces[0].mesh), 3.2f, 1e-4f);
    for (const auto& v : pieces[0].mesh.vertices) EXPECT_LT(v.color.a, 0.0f);
}

}  // namespace
