// Wheels that roll with their vehicle however it is moved: a traffic mover carries the
// car along its path, and this turns the car's wheel objects about their axles by the
// distance the car went forward since the last frame (backward turns them back). The
// wheels are children of the car, named in `wheels` (apart by spaces), so that one
// prefab serves every car. The trucks' axles that the vehicle's physics does not place
// roll the same way, as the physics' own wheels do (by ground distance over radius).
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/type_registry.h"

namespace platform {

class wheel_spinner : public engine::component {
public:
    std::string wheels;
    float radius = 0.33f;

    // The wheels' turn about their axles so far, radians.
    float angle() const { return angle_; }

    static void describe(engine::type_builder<wheel_spinner>& t);

protected:
    void awake() override;
    void on_enable() override;
    void update() override;

private:
    std::vector<engine::object*> found_;
    std::vector<glm::quat> rest_;
    glm::vec3 last_{0.0f};
    float angle_ = 0.0f;
};

}  // namespace platform
