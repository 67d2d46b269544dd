// Vehicle bodies' builds.
#include "platform/vehicle_build.h"

namespace platform {

// Registers the build's fields by name. The controller's take_build copies them when this body
// becomes the chosen one; a mass of zero or less leaves the rigid body's own mass as it is.
void vehicle_build::describe(engine::type_builder<vehicle_build>& t) {
    t.field("mass", &vehicle_build::mass);
    t.field("axles", &vehicle_build::axles);
    t.field("wheelbase", &vehicle_build::wheelbase);
    t.field("track", &vehicle_build::track);
    t.field("max_steer_degrees", &vehicle_build::max_steer_degrees);
    t.field("lateral_g", &vehicle_build::lateral_g);
    t.field("steer_seconds", &vehicle_build::steer_seconds);
    t.field("brake_deceleration", &vehicle_build::brake_deceleration);
    t.field("reverse_gear", &vehicle_build::reverse_gear);
}

HR_COMPONENT_AS(vehicle_build, "vehicle_build")

}  // namespace platform
