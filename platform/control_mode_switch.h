// Chooses how the player steers: touch buttons, tilting the phone, an on-screen steering
// wheel or a joystick. Each scheme has its own on-screen controls, shown only while it is
// selected, and its own steering input path; only the selected path reaches the vehicle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/type_registry.h"
#include "platform/vehicle_controller.h"

namespace platform {

class control_mode_switch : public engine::component {
public:
    static constexpr int touch_buttons = 0;
    static constexpr int tilt = 1;
    static constexpr int steering_wheel = 2;
    static constexpr int joystick = 3;

    vehicle_controller* vehicle = nullptr;
    std::vector<engine::object*> touch_controls;
    std::vector<engine::object*> tilt_controls;
    std::vector<engine::object*> wheel_controls;
    std::vector<engine::object*> joystick_controls;
    // Selected when the switch first wakes, unless code selected a scheme before that.
    std::int32_t start_scheme = touch_buttons;

    // Shows the scheme's controls, hides the others' and centres the steering. Anything
    // but 0..3 changes nothing.
    void select(int scheme);
    int scheme() const { return scheme_; }
    // A steering value (-1..1) from one scheme's controls.
    void set_steer_input(int source, float value);

    static void describe(engine::type_builder<control_mode_switch>& t);

protected:
    void awake() override;

private:
    const std::vector<engine::object*>& controls_of(int scheme) const;
    int scheme_ = touch_buttons;
    bool chosen_ = false;
};

}  // namespace platform
