// A directional light; it lights the scene while its object is active.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class light : public component {
public:
    glm::vec3 color{1.0f, 0.97f, 0.9f};
    float intensity = 1.0f;
    static void describe(type_builder<light>& t);
};

}  // namespace engine
