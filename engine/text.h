// An on-screen text. Its enabled flag decides whether it is drawn.
#pragma once

#include <glm/glm.hpp>
#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class text : public component {
public:
    std::string value;
    float font_size = 24.0f;
    glm::vec3 color{1.0f};
    static void describe(type_builder<text>& t);
};

}  // namespace engine
