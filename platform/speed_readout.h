// The dashboard's speed readout: a text showing the vehicle's reported speed in km/h as a
// whole number ("42"), refreshed every frame, so it reads the same as the speed the cab
// rules see (a pinned test speed included).
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/text.h"
#include "engine/type_registry.h"
#include "platform/vehicle_controller.h"

namespace platform {

class speed_readout : public engine::component {
public:
    vehicle_controller* vehicle = nullptr;
    engine::text* value = nullptr;

    // The shown text for a speed: rounded to the nearest km/h, never negative.
    static std::string format(float kmh);

    static void describe(engine::type_builder<speed_readout>& t);

protected:
    void awake() override { update(); }
    void update() override;
};

}  // namespace platform
