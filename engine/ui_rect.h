// Where an on-screen element sits: an anchor point of its parent's rectangle (0..1 from
// the parent's top-left; the screen for an element with no laid-out parent), an offset
// of its centre from that point and a size, both in reference pixels of a 1280x720
// screen that the desktop client scales.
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
