// Looking round in the cab.
#include "platform/cab_look.h"

#include <algorithm>
#include <cmath>

#include "engine/object.h"
#include "engine/runtime.h"

namespace platform {

void cab_look::awake() { rest_ = owner().local_rotation(); }

void cab_look::look(float yaw_degrees, float pitch_degrees) {
    if (!std::isfinite(yaw_degrees) || !std::isfinite(pitch_degrees)) return;
    held_ = true;
    yaw_ = std::clamp(yaw_ + yaw_degrees, -max_yaw, max_yaw);
    pitch_ = std::clamp(pitch_ + pitch_degrees, -max_pitch, max_pitch);
}

void cab_look::update() {
    const float dt = static_cast<float>(rt().frame_time());
    if (!held_ && dt > 0.0f) {
        const float back = 1.0f - std::exp(-dt / 0.4f);
        yaw_ -= yaw_ * back;
        pitch_ -= pitch_ * back;
        if (std::fabs(yaw_) < 0.01f && std::fabs(pitch_) < 0.01f) yaw_ = pitch_ = 0.0f;
    }
    // Yaw about the cab's up, pitch about the turned view's own side axis; positive yaw
    // looks right (+x), positive pitch looks up.
    const glm::quat yaw = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0));
    const glm::quat pitch = glm::angleAxis(glm::radians(-pitch_), glm::vec3(1, 0, 0));
    owner().set_local_rotation(yaw * rest_ * pitch);
}

void cab_look::describe(engine::type_builder<cab_look>& t) {
    t.field("max_yaw", &cab_look::max_yaw);
    t.field("max_pitch", &cab_look::max_pitch);
}

HR_COMPONENT_AS(cab_look, "cab_look")

}  // namespace platform
