// What an object looks like: a shape from the desktop client's small set of low-poly
// builders, its size, colour and an optional material with a main texture. Every shape
// fills the box of its size centred on the object (x width, y height, z length; vehicles
// face +z); parts such as windows, tyres and road markings keep their own colours and the
// body takes the object's colour:
//   box, plane (flat, at the top of its box), cylinder (upright), sphere, cone,
//   road (asphalt, edge lines, dashed centre line along z), kerb, bus, truck, car,
//   train (locomotive along z), tree, building (window rows), barrier (striped arm
//   along x), rail (two rails on sleepers along z), booth, cone_marker, bay_lines
//   (parking bay outline), wheel (axle along x), fireworks (sparks that keep bursting),
//   street_lamp (pole at -x, its head reaching to +x).
// Parts that are lamps or windows glow by night on their own. An unknown shape is drawn
// as a box. The builders are app/desktop/mesh_builder.cpp.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class mesh_renderer : public component {
public:
    std::string shape = "box";
    glm::vec3 size{1.0f};
    glm::vec3 color{0.8f};
    engine::material* material = nullptr;
    // Light the object gives off whatever lights it (lamp heads, a lit headlight).
    glm::vec3 emissive{0.0f};
    static void describe(type_builder<mesh_renderer>& t);
};

}  // namespace engine
