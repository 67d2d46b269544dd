// An on-screen image showing a sprite (or a plain colour when it has none).
#pragma once

#include <glm/glm.hpp>

#include "engine/assets.h"
#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class image : public component {
public:
    engine::sprite* sprite = nullptr;
    glm::vec3 color{1.0f};
    float opacity = 1.0f;
    static void describe(type_builder<image>& t);
};

}  // namespace engine
