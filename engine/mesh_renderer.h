// What an object looks like: a shape from the desktop client's small set of low-poly
// builders ("box", "cylinder", "sphere", "cone", "road", "bus", "truck", "tree", ...),
// its size, colour and an optional material with a main texture.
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
    static void describe(type_builder<mesh_renderer>& t);
};

}  // namespace engine
