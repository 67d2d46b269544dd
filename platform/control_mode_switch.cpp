// The steering scheme switch.
#include "platform/control_mode_switch.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Lets one steering scheme at a time drive the vehicle. select records the scheme, switches the
// control objects through this lookup and zeroes the steering; set_steer_input then passes on
// values only from the recorded scheme. awake applies the scene's scheme if none was selected
// earlier.
const std::vector<engine::object*>& control_mode_switch::controls_of(int scheme) const {
    switch (scheme) {
        case tilt:
            return tilt_controls;
        case steering_wheel:
            return wheel_controls;
        case joystick:
            return joystick_controls;
        default:
            return touch_controls;
    }
}

void control_mode_switch::select(int scheme) {
    // A rejected number also leaves chosen_ alone, so awake can still apply start_scheme.
    if (scheme < touch_buttons || scheme > joystick) return;
    scheme_ = scheme;
    chosen_ = true;
    // Hide first, so that a control shared by two schemes ends up shown.
    for (int s = touch_buttons; s <= joystick; ++s)
        if (s != scheme)
            for (auto* o : controls_of(s))
                if (o) o->set_active(false);
    for (auto* o : controls_of(scheme))
        if (o) o->set_active(true);
    // The old scheme's input is refused from here on, so its last value would otherwise keep the
    // wheels turned until the new scheme sends one.
    if (vehicle) vehicle->steer = 0.0f;
}

void control_mode_switch::set_steer_input(int source, float value) {
    // NaN is dropped here because the clamp would let it through.
    if (source != scheme_ || !vehicle || !std::isfinite(value)) return;
    vehicle->steer = std::clamp(value, -1.0f, 1.0f);
}

void control_mode_switch::awake() {
    if (!chosen_) select(start_scheme);
}

void control_mode_switch::describe(engine::type_builder<control_mode_switch>& t) {
    t.field("vehicle", &control_mode_switch::vehicle);
    t.field("touch_controls", &control_mode_switch::touch_controls).optional();
    t.field("tilt_controls", &control_mode_switch::tilt_controls).optional();
    t.field("wheel_controls", &control_mode_switch::wheel_controls).optional();
    t.field("joystick_controls", &control_mode_switch::joystick_controls).optional();
    t.field("start_scheme", &control_mode_switch::start_scheme);
}

HR_COMPONENT_AS(control_mode_switch, "control_mode_switch")

}  // namespace platform
