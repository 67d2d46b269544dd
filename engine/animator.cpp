// Animators.
#include "engine/animator.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/runtime.h"

namespace engine {

void animator::describe(type_builder<animator>& t) {
    t.field("duration", &animator::duration);
    t.field("axis", &animator::axis);
    t.field("degrees", &animator::degrees);
    t.field("move", &animator::move);
}

void animator::awake() {
    rest_position_ = owner().local_position();
    rest_rotation_ = owner().local_rotation();
}

void animator::update() {
    if (played_ >= duration) return;
    played_ = std::min(duration, played_ + static_cast<float>(rt().frame_time()));
    const float k = progress();
    owner().set_local_position(rest_position_ + move * k);
    if (glm::length(axis) > 0)
        owner().set_local_rotation(rest_rotation_ * glm::angleAxis(glm::radians(degrees * k), glm::normalize(axis)));
}

HR_COMPONENT_AS(animator, "animator")

}  // namespace engine
