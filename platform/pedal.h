// An on-screen pedal of the vehicle, gas or brake. While it is pressed it holds the
// vehicle's throttle or brake input at full; letting go (or clearing `pressing`, as the
// end of a level does) puts that input back to zero at the next physics step. The
// pedal's button binds pointer down and up to press_down and press_up.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/type_registry.h"
#include "platform/vehicle_controller.h"

namespace platform {

class pedal : public engine::component {
public:
    std::string kind = "gas";  // "gas" or "brake"
    vehicle_controller* vehicle = nullptr;
    bool pressing = false;

    void press_down();
    void press_up();

    static void describe(engine::type_builder<pedal>& t);

protected:
    void physics_step() override;
    void on_disable() override;

private:
    void apply(float value);
    bool driving_ = false;  // this pedal holds its input
};

}  // namespace platform
