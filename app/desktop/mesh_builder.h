// Low-poly meshes for the shapes that scenes name on their mesh renderers: what is better
// made at run time than modelled (roads and markings of any length, kerbs, rails, simple
// solids). Vehicles, buildings and props are models (assets/models/). Every shape is
// built inside the box of its size, centred on the object's origin (x width, y height,
// z length). A vertex carries its own colour and how much of the object's colour it
// takes: 1 for the painted part, 0 for fixed parts such as road markings, so one draw
// call shows the whole shape.
//
// Shapes: box, plane (a flat quad at the top of its box), cylinder (upright), sphere,
// cone, road (asphalt with edge lines and a dashed centre line along z), kerb, barrier (a
// striped arm along x), rail (two rails on sleepers along z), bay_lines (parking bay
// outline), fireworks (sparks on a sphere, which the renderer bursts outward over and
// over). An unknown shape is drawn as a box.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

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
