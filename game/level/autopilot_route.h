// The route the autopilot drives through a level: a child "route" of the level group
// carries autopilot_route with the points in driving order; a point may carry
// autopilot_point to ask for a slower approach, a reversed approach or a wait while an
// object (a passing train) is active. Scene data only: neither component does anything
// while the level runs.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/type_registry.h"

class autopilot_route : public engine::component {
public:
    // From just ahead of the spawn point to the end: inside the stop's "start_parking"
    // volume on a pick level, inside the "parkingpark" bay on a parking level.
    std::vector<engine::object*> points;
    float speed = 25.0f;  // km/h, wherever a point asks for nothing slower

    static void describe(engine::type_builder<autopilot_route>& t);
};

class autopilot_point : public engine::component {
public:
    float speed = 0.0f;    // km/h to approach this point with; 0 takes the route's speed
    bool reverse = false;  // approached driving backwards
    // Stop at this point and wait while this object is active in the hierarchy.
    engine::object* hold_while = nullptr;

    static void describe(engine::type_builder<autopilot_point>& t);
};
