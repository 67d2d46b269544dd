// The build of one vehicle body that the player's vehicle controller can carry: its
// weight, wheel layout, steering and brakes. The three bodies of the garage hang under
// the one vehicle object and only the chosen one is active; the controller takes its
// build from the first active child that carries one, so a truck is heavier, longer and
// slower to steer than the bus while the cab and the rules stay the same.
#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/type_registry.h"

namespace platform {

class vehicle_build : public engine::component {
public:
    float mass = 12000.0f;  // kg
    std::int32_t axles = 2;
    float wheelbase = 6.0f;           // m, front axle to the rear one
    float track = 2.1f;               // m
    float max_steer_degrees = 38.0f;  // full lock of the front wheels
    float lateral_g = 0.3f;           // sideways pull of a full input at speed, in g
    float steer_seconds = 1.5f;       // keys and buttons: centre to full lock at a crawl
    float brake_deceleration = 6.5f;  // m/s² the full brake asks of the wheels
    // Drive force per unit of torque in reverse: a heavier body has a lower reverse gear,
    // so that each backs up at about the same pace.
    float reverse_gear = 1.6f;

    static void describe(engine::type_builder<vehicle_build>& t);
};

}  // namespace platform
