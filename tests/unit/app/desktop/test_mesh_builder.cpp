// The low-poly shapes: each stays inside the box of its size (culling and the scenes'
// colliders rely on that) and is a well-formed mesh.
#include <gtest/gtest.h>

#include <cmath>

#include "app/desktop/mesh_builder.h"

namespace {

// Builds meshes by shape name and size and checks their geometry. Every known shape is built at
// four sizes, from a unit cube to a long flat slab, and must give whole triangles with valid
// indices, unit normals and vertices near its box. The box also has its winding checked, and an
// unknown name must fall back to a box of the asked size.
TEST(mesh_builder, every_shape_fits_its_box_and_is_well_formed) {
    const glm::vec3 sizes[] = {{1, 1, 1}, {2.5f, 3.2f, 12}, {10, 0.1f, 200}, {0.3f, 4, 0.3f}};
    for (const std::string& shape : desktop::known_shapes())
        for (glm::vec3 size : sizes) {
            SCOPED_TRACE(shape + " " + std::to_string(size.x) + "x" + std::to_string(size.y) + "x" +
                         std::to_string(size.z));
            // Starts false so that a true result proves build_shape wrote the flag.
            bool known = false;
            const desktop::mesh_data m = desktop::build_shape(shape, size, &known);
            EXPECT_TRUE(known);
            ASSERT_FALSE(m.vertices.empty());
            // Indices are read three at a time as triangles, so a remainder would leave a broken
            // last one.
            ASSERT_EQ(m.indices.size() % 3, 0u);
            for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
            // Lamps and markings may stand a hair proud of the body.
            const glm::vec3 limit = size * 0.5f * 1.02f + glm::vec3(0.03f);
            for (auto& v : m.vertices) {
                // The box is centred on the origin, so one absolute value tests both sides. A
                // width of 2.5 allows 1.25 * 1.02 + 0.03 = 1.305.
                ASSERT_LE(std::fabs(v.position.x), limit.x);
                ASSERT_LE(std::fabs(v.position.y), limit.y);
                ASSERT_LE(std::fabs(v.position.z), limit.z);
                ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
                ASSERT_GE(v.color.a, -1.0f);  // below 0: glows by night
                ASSERT_LE(v.color.a, 1.0f);
            }
            EXPECT_GE(m.radius(), glm::length(m.max) - 1e-4f);
        }
}

TEST(mesh_builder, faces_point_outward_on_the_box) {
    const desktop::mesh_data m = desktop::build_shape("box", {2, 4, 6});
    // Six faces of two triangles with three indices each make 36.
    ASSERT_EQ(m.indices.size(), 36u);
    for (std::size_t t = 0; t < m.indices.size(); t += 3) {
        const glm::vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
                        c = m.vertices[m.indices[t + 2]].position;
        const glm::vec3 centre = (a + b + c) / 3.0f;
        // The origin lies inside the box, so a triangle's centre also points outward. A positive
        // dot product means the corners run anticlockwise seen from outside; swapping two of them
        // would flip the sign.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), centre), 0.0f) << "triangle " << t / 3 << " faces inward";
    }
}

TEST(mesh_builder, unknown_shape_is_drawn_as_its_box) {
    bool known = true;
    const desktop::mesh_data m = desktop::build_shape("spaceship", {2, 2, 2}, &known);
    // The flag began as true, so the call must have cleared it.
    EXPECT_FALSE(known);
    EXPECT_EQ(m.indices.size(), 36u);
    EXPECT_FLOAT_EQ(m.max.x, 1.0f);
    EXPECT_FLOAT_EQ(m.min.z, -1.0f);
}

}  // namespace
