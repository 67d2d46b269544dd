// The cab's instruments.
#include "platform/cab_gauges.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Shows the vehicle's state on the cab's model each frame. awake keeps the pose the scene gave the
// wheel and both needles, and update builds every rotation from that kept pose, never from the
// current one, so turns don't add up. Readings pass through sweep, which maps them to a limited
// angle.
void cab_gauges::describe(engine::type_builder<cab_gauges>& t) {
    t.field("vehicle", &cab_gauges::vehicle);
    t.field("gear", &cab_gauges::gear).optional();
    t.field("steering_wheel", &cab_gauges::steering_wheel).optional();
    t.field("speed_needle", &cab_gauges::speed_needle).optional();
    t.field("rev_needle", &cab_gauges::rev_needle).optional();
    t.field("gear_d", &cab_gauges::gear_d).optional();
    t.field("gear_n", &cab_gauges::gear_n).optional();
    t.field("gear_r", &cab_gauges::gear_r).optional();
    t.field("steering_ratio", &cab_gauges::steering_ratio);
    t.field("dial_degrees", &cab_gauges::dial_degrees);
    t.field("speed_full_scale", &cab_gauges::speed_full_scale);
    t.field("rev_full_scale", &cab_gauges::rev_full_scale);
}

// Must run before the first update, since a rest pose read after that would already include a
// turn.
void cab_gauges::awake() {
    if (steering_wheel) wheel_rest_ = steering_wheel->local_rotation();
    if (speed_needle) speed_rest_ = speed_needle->local_rotation();
    if (rev_needle) rev_rest_ = rev_needle->local_rotation();
}

namespace {
// A needle's turn for a reading, clamped to the dial; clockwise as the driver sees it.
float sweep(float value, float full, float degrees) {
    // A NaN would pass through the clamp into the rotation, and a zero scale would divide by zero;
    // both rest the needle at its zero.
    if (!std::isfinite(value) || full <= 0) return 0.0f;
    // With 60 on a scale of 120 and a 270 degree dial, the needle turns -135 degrees, returned in
    // radians.
    return -glm::radians(std::clamp(value / full, 0.0f, 1.0f) * degrees);
}
}  // namespace

void cab_gauges::update() {
    const glm::vec3 z(0, 0, 1);
    if (steering_wheel)
        steering_wheel->set_local_rotation(wheel_rest_ * glm::angleAxis(-vehicle->steer_angle() * steering_ratio, z));
    if (speed_needle)
        speed_needle->set_local_rotation(
            speed_rest_ * glm::angleAxis(sweep(vehicle->speed_kmh(), speed_full_scale, dial_degrees), z));
    if (rev_needle)
        rev_needle->set_local_rotation(rev_rest_ *
                                       glm::angleAxis(sweep(vehicle->engine_rpm(), rev_full_scale, dial_degrees), z));
    // Without a gear display source, the letter follows the vehicle's direction, so neutral is not
    // shown.
    const int pos = gear ? gear->gear_position() : (vehicle->reversing() ? gear_button::reverse : gear_button::drive);
    // The order must match gear_button's position numbers, because the index is compared with pos
    // below.
    engine::object* const letters[] = {gear_d, gear_n, gear_r};
    for (int i = 0; i < 3; ++i)
        if (letters[i] && letters[i]->active_self() != (i == pos)) letters[i]->set_active(i == pos);
}

HR_COMPONENT_AS(cab_gauges, "cab_gauges")

}  // namespace platform
