// Looking round from the driver's seat: the cab camera turns by the player's drag about
// its own resting direction (to the sides much more than up and down), and eases back to
// the road ahead once let go.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace platform {

class cab_look : public engine::component {
public:
    float max_yaw = 120.0f;   // degrees to either side
    float max_pitch = 30.0f;  // up and down

    void look(float yaw_degrees, float pitch_degrees);
    void release() { held_ = false; }
    float yaw() const { return yaw_; }
    float pitch() const { return pitch_; }

    static void describe(engine::type_builder<cab_look>& t);

protected:
    void awake() override;
    void update() override;

private:
    glm::quat rest_{1, 0, 0, 0};
    bool held_ = false;
    float yaw_ = 0.0f, pitch_ = 0.0f;
};

}  // namespace platform
