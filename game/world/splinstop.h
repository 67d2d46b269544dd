// A stop zone for spline traffic: the car it holds stands still while the back of the
// vehicle ahead ("backcube") is inside the zone and moves on when it has left.
#pragma once

#include "engine/component.h"
#include "engine/type_registry.h"
#include "platform/spline_follower.h"

class splinstop : public engine::component {
public:
    platform::spline_follower* stp = nullptr;

    static void describe(engine::type_builder<splinstop>& t);

protected:
    void trigger_entered(engine::object& other) override;
    void trigger_left(engine::object& other) override;
};
