// Where an on-screen element sits: an anchor on the screen (0..1 from the top-left), an
// offset from it and a size, both in reference pixels of a 1280x720 screen that the
// desktop client scales. Objects without one are laid out by their parent.
#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace engine {

class ui_rect : public component {
public:
    glm::vec3 anchor{0.5f, 0.5f, 0.0f};
    glm::vec3 offset{0.0f};
    glm::vec3 size{100.0f, 40.0f, 0.0f};
    static void describe(type_builder<ui_rect>& t);
};

}  // namespace engine
