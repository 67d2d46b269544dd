// Gas and brake pedals.
#include "platform/pedal.h"

namespace platform {

void pedal::apply(float value) {
    if (!vehicle) return;
    if (kind == "gas")
        vehicle->throttle = value;
    else if (kind == "brake")
        vehicle->brake = value;
}

void pedal::press_down() {
    pressing = true;
    apply(1.0f);
    driving_ = true;
}

void pedal::press_up() {
    pressing = false;
    if (driving_) apply(0.0f);
    driving_ = false;
}

void pedal::physics_step() {
    if (pressing) {
        apply(1.0f);
        driving_ = true;
    } else if (driving_) {
        apply(0.0f);
        driving_ = false;
    }
}

// A pedal that goes away lets go: a hidden control must not keep the bus running.
void pedal::on_disable() {
    if (driving_) apply(0.0f);
    driving_ = false;
}

void pedal::describe(engine::type_builder<pedal>& t) {
    t.field("kind", &pedal::kind);
    t.field("vehicle", &pedal::vehicle);
    t.field("pressing", &pedal::pressing);
    t.method("press_down", &pedal::press_down);
    t.method("press_up", &pedal::press_up);
}

HR_COMPONENT_AS(pedal, "pedal")

}  // namespace platform
