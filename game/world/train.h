// A rail crossing on the player's route: reaching it brings the train past for twenty
// seconds, then the barriers lift and the light turns green. The vehicle is not held;
// the closed barriers and the train in the way do that.
#pragma once

#include "engine/animator.h"
#include "engine/component.h"
#include "engine/sequence.h"
#include "engine/type_registry.h"

class train : public engine::component {
public:
    engine::object* traain = nullptr;
    engine::object* t_sound = nullptr;
    engine::object* green_light = nullptr;
    engine::object* red_light = nullptr;
    engine::object* m_env = nullptr;
    engine::object* stp_8 = nullptr;
    engine::animator* b1 = nullptr;
    engine::animator* b2 = nullptr;

    static void describe(engine::type_builder<train>& t);

protected:
    void start() override;
    void trigger_entered(engine::object& other) override;

private:
    engine::sequence load_train();
};
