// A stop zone for waypoint traffic: the car it holds waits while the back of the vehicle
// ahead ("backcube") is inside the zone, and drives on at town speed once it has left.
#pragma once

#include "engine/component.h"
#include "engine/type_registry.h"
#include "platform/waypoint_follower.h"

class traficstop : public engine::component {
public:
    platform::waypoint_follower* stp = nullptr;

    static constexpr float drive_on_speed = 5.0f;

    static void describe(engine::type_builder<traficstop>& t);

protected:
    void trigger_entered(engine::object& other) override;
    void trigger_left(engine::object& other) override;
};
