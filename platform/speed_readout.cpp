// The speed readout.
#include "platform/speed_readout.h"

#include <cmath>

namespace platform {

// Turns the vehicle's speed into whole-number text on awake and at each update; a negative or
// non-finite speed reads "0", and the cap comes before the rounding, so 1200 reads "999".
std::string speed_readout::format(float kmh) {
    if (!std::isfinite(kmh) || kmh < 0.0f) kmh = 0.0f;
    return std::to_string(static_cast<long>(std::lround(std::fmin(kmh, 999.0f))));
}

void speed_readout::update() {
    if (vehicle && value) value->value = format(vehicle->speed_kmh());
}

void speed_readout::describe(engine::type_builder<speed_readout>& t) {
    t.field("vehicle", &speed_readout::vehicle);
    t.field("value", &speed_readout::value);
}

HR_COMPONENT_AS(speed_readout, "speed_readout")

}  // namespace platform
