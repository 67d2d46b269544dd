// Low-poly meshes for the shapes that scenes name on their mesh renderers. Every shape is
// built inside the box of its size, centred on the object's origin (x width, y height,
// z length; vehicles face +z). A vertex carries its own colour and how much of the
// object's colour it takes: 1 for the painted body, 0 for fixed parts such as windows,
// tyres or road markings, so one draw call shows a readable vehicle.
//
// Shapes: box, plane (a flat quad at the top of its box), cylinder (upright), sphere,
// cone, road (asphalt with edge lines and a dashed centre line along z), kerb, bus,
// truck, car, train (locomotive along z), tree, building (window rows), barrier (a
// striped arm along x), rail (two rails on sleepers along z), booth, cone_marker,
// bay_lines (parking bay outline), wheel (a tyre, axle along x), fireworks (sparks on a
// sphere, which the renderer bursts outward over and over), street_lamp (pole at -x, head
// at +x). An unknown shape is drawn as
// a box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace desktop {

struct mesh_vertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec4 color;  // rgb fixed colour, a = share of the object's colour; a < 0: a fixed
                      // part that glows by night (lamps, lit windows) by -a
    glm::vec2 uv;
};

struct mesh_data {
    std::vector<mesh_vertex> vertices;
    std::vector<std::uint32_t> indices;
    glm::vec3 min{0.0f}, max{0.0f};
    // Radius of the sphere about the origin that holds the mesh, for far-clip culling.
    float radius() const;
};

// Builds the shape inside a box of `size`; `known` tells whether the shape has a builder.
mesh_data build_shape(const std::string& shape, glm::vec3 size, bool* known = nullptr);
const std::vector<std::string>& known_shapes();

}  // namespace desktop
