// The dashboard gear position.
#include "platform/gear_button.h"

namespace platform {

// Picks the gear by precedence: a pinned position wins even without a vehicle, a missing vehicle
// reads neutral, and reversing outranks the engine state.
int gear_button::gear_position() const {
    if (pinned_) return *pinned_;
    if (!vehicle) return neutral;
    if (vehicle->reversing()) return reverse;
    return vehicle->engine_running ? drive : neutral;
}

void gear_button::describe(engine::type_builder<gear_button>& t) { t.field("vehicle", &gear_button::vehicle); }

HR_COMPONENT_AS(gear_button, "gear_button")

}  // namespace platform
