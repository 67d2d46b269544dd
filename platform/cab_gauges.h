// The cab's instruments as the driver sees them: the steering wheel turning with the
// front wheels, the speedometer's and the rev-counter's needles, and the gear display's
// lit letter. It moves the objects showing them (nodes of the cab's model) every frame;
// each needle and the wheel turn about their own z axis from the pose the scene gives
// them, so the scene tilts the wheel with its column and sets each needle's zero.
#pragma once

#include <glm/gtc/quaternion.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/type_registry.h"
#include "platform/gear_button.h"
#include "platform/vehicle_controller.h"

namespace platform {

class cab_gauges : public engine::component {
public:
    vehicle_controller* vehicle = nullptr;
    gear_button* gear = nullptr;  // what the gear display shows
    engine::object* steering_wheel = nullptr;
    engine::object* speed_needle = nullptr;
    engine::object* rev_needle = nullptr;
    engine::object* gear_d = nullptr;
    engine::object* gear_n = nullptr;
    engine::object* gear_r = nullptr;
    float steering_ratio = 12.0f;     // steering wheel turns per front-wheel turn
    float dial_degrees = 270.0f;      // sweep of a needle from zero to full scale
    float speed_full_scale = 120.0f;  // km/h at the end of the sweep
    float rev_full_scale = 3000.0f;   // rpm at the end of the sweep

    static void describe(engine::type_builder<cab_gauges>& t);

protected:
    void awake() override;
    void update() override;

private:
    glm::quat wheel_rest_{1, 0, 0, 0}, speed_rest_{1, 0, 0, 0}, rev_rest_{1, 0, 0, 0};
};

}  // namespace platform
